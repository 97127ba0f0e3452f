#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

// Reads the top-level members of a JSON command message: "command" (any case) and the arguments
// (keys lower-cased). A number or boolean argument becomes its JSON text ("1", "2.5", "true"); null,
// arrays and objects become an empty string and their nested values are skipped without being
// stored. The command must be a string.
//
// It uses the SAX parser of nlohmann-json (long fuzzed) rather than QJsonDocument: Qt 5.15's parser
// leaks the document when an object repeats a key whose first value is a container, which a
// client could repeat with every message, and it builds the whole tree of a 1 MiB message only
// for us to throw the nested parts away.
class JsonMessageReader
{
public:
    // False with the parser's error text when the text is not one JSON object.
    static bool read(const QByteArray& text, QString& command, QMap<QString, QString>& args, QString& error);
};
