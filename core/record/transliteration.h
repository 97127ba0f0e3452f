#pragma once

#include <QString>

// Latin transcription of Cyrillic letters, for texts that go into EDF annotations (which many
// readers show as ASCII only). Other characters pass unchanged.
class Transliteration
{
public:
    static QString toLatin(const QString& text);
};
