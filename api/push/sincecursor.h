#pragma once

#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QVector>

#include <functional>

class DeredoCore;

// Cursor polls for the data commands. Grabbing empties the engine's grab buffer, so two clients
// that grab the same engine steal each other's samples; a client that passes "since" (the "next"
// of its previous answer, or 0 at first) is answered from the rolling buffers instead and
// touches no one else's samples.
//
// How a command uses it, at the top of its processNodeCommand, before any grab-mode check (the
// cursor needs no grab mode):
//
//     if (SinceCursor::isRequested(args))
//         return SinceCursor::answer(core, SinceCursor::Filtered, args, result);
//
// The answer then holds "data" (one array per channel, as the grab would), "next" (the index to
// pass as "since" next time) and, when samples after "since" had already left the buffers,
// "first" (the index of the first sample in "data") and "dropped" (how many were lost). A "since"
// that is not a whole number of 0 or more gets an error and false. Over WebSocket it may be a JSON
// number or string ("since": 1250 or "since": "1250").
class SinceCursor
{
public:
    enum Source { Filtered, Raw };
    // Reads the samples from `since` on; sets *next and *first like DeredoCore's cursor reads.
    using Reader = std::function<QVector<QVector<float>>(qint64 since, qint64* next, qint64* first)>;

    static const QString argumentName;

    // Whether the request carries "since" (any letter case), with or without a value.
    static bool isRequested(const QMap<QString, QString>& args);
    // The value of "since" when it is a whole number of 0 or more, else -1.
    static qint64 parse(const QMap<QString, QString>& args);

    static bool answer(DeredoCore* core, Source source, const QMap<QString, QString>& args,
                       QJsonObject& result);
    static bool answer(const Reader& read, const QMap<QString, QString>& args, QJsonObject& result);

    // For the commands' argument and returns tables.
    static QString argumentDescription();
    static QMap<QString, QString> returnsDescriptions();
};
