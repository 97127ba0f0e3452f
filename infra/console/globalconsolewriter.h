#pragma once

#include <QString>

// The stream-like front of the diagnostic console returned by ntDebug(): every operator<< writes
// its argument as one line of the default type, so `ntDebug() << 42` logs the line "42".
class GlobalConsoleWriter
{
public:
    const GlobalConsoleWriter& operator<<(char value) const;
    const GlobalConsoleWriter& operator<<(short value) const;
    const GlobalConsoleWriter& operator<<(int value) const;
    const GlobalConsoleWriter& operator<<(float value) const;
    const GlobalConsoleWriter& operator<<(double value) const;
    const GlobalConsoleWriter& operator<<(const char* value) const;
    const GlobalConsoleWriter& operator<<(const QString& value) const;
};

GlobalConsoleWriter ntDebug();
