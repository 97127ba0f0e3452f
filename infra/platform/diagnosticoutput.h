#pragma once

#include <QString>

#include <cstdio>

// Where the process's diagnostic lines (the Qt debug output, which the diagnostic console mirrors)
// go. With the console option ("-c") every line goes to standard error with its time and level;
// otherwise debug and info lines are dropped and only warnings and worse reach standard error, as
// a desktop application without a console would behave.
//
// Installs a process-wide Qt message handler; writes are serialised so that lines from engine
// threads never interleave.
class DiagnosticOutput
{
public:
    enum class Mode { Quiet, Console };

    // `stream` stays in use until the next install(); tests pass a temporary file.
    static void install(Mode mode, FILE* stream = stderr);
    static Mode mode();
    // "hh:mm:ss.zzz D text": level letters D, I, W, C, F.
    static QString format(int type, const QString& message, const QString& time);
};
