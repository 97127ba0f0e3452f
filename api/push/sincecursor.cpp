/*
 * Answers cursor polls for the data commands. It finds "since" among the request arguments in any
 * letter case and parses it as a whole number of 0 or more. It then reads the samples from that
 * index through a reader and fills "data", "next" and, when samples were lost, "first" and
 * "dropped". The DeredoCore overload only chooses the filtered or raw cursor read and hands it as
 * a reader to the second overload, which does all the answering, so any reader with the same
 * next/first rules can be answered the same way.
 */
#include "api/push/sincecursor.h"

#include "api/jsonanswerparts.h"
#include "core/deredocore.h"

#include <QCoreApplication>

const QString SinceCursor::argumentName = QStringLiteral("since");

namespace {
// Scans every key because QMap lookups are case-sensitive. It returns the first key in map order
// that equals "since" ignoring case, so when both "Since" and "since" are present, the one that
// sorts first wins.
QMap<QString, QString>::const_iterator findSince(const QMap<QString, QString>& args)
{
    for (auto it = args.constBegin(); it != args.constEnd(); ++it)
        if (it.key().compare(SinceCursor::argumentName, Qt::CaseInsensitive) == 0)
            return it;
    return args.constEnd();
}

QString tr(const char* text)
{
    return QCoreApplication::translate("SinceCursor", text);
}
} // namespace

bool SinceCursor::isRequested(const QMap<QString, QString>& args)
{
    return findSince(args) != args.constEnd();
}

qint64 SinceCursor::parse(const QMap<QString, QString>& args)
{
    const auto it = findSince(args);
    if (it == args.constEnd())
        return -1;
    bool ok = false;
    // Base 10 after trimming, so " 250 " gives 250. An empty value, "abc" or "1.5" fails the
    // conversion, and "-3" fails the range check; each gives -1.
    const qint64 since = it.value().trimmed().toLongLong(&ok, 10);
    return ok && since >= 0 ? since : -1;
}

bool SinceCursor::answer(DeredoCore* core, Source source, const QMap<QString, QString>& args,
                         QJsonObject& result)
{
    return answer(
        [core, source](qint64 since, qint64* next, qint64* first) {
            return source == Raw ? core->getRawDataSince(since, next, first)
                                 : core->getFilteredDataSince(since, next, first);
        },
        args, result);
}

bool SinceCursor::answer(const Reader& read, const QMap<QString, QString>& args, QJsonObject& result)
{
    const qint64 since = parse(args);
    if (since < 0) {
        result[QStringLiteral("error")] =
            tr("Argument 'since' must be a whole number of 0 or more: the 'next' of the previous answer, "
               "or 0 for everything still held (over WebSocket send it as a string, e.g. \"since\":\"0\")");
        return false;
    }
    qint64 next = 0;
    // Starts at since, so a reader that leaves it untouched reports no loss.
    qint64 first = since;
    JsonAnswerParts::put(result, QStringLiteral("data"), read(since, &next, &first));
    // JSON numbers are doubles, so indices stay exact up to 2^53.
    result[QStringLiteral("next")] = double(next);
    // Example: since 1000, the reader answers first 1400 and next 6000, which gives "first" 1400
    // and "dropped" 400. When since is already at or past next, nothing is reported as lost.
    if (first > since && since < next) {
        // Lost from the client's point of view: they left the buffers before it asked.
        result[QStringLiteral("first")] = double(first);
        result[QStringLiteral("dropped")] = double(first - since);
    }
    return true;
}

QString SinceCursor::argumentDescription()
{
    return tr("[Optional] Sample index to read from (the 'next' of the previous answer, 0 at first): "
              "answers the samples from there that the engine still holds, without grabbing and without "
              "grab mode, so several clients can poll the same node. E.g. grabFilteredData?since=0 "
              "answers {\"data\":[[...],...],\"next\":5000,...}; then grabFilteredData?since=5000. Over "
              "WebSocket pass it as a string: {\"command\":\"grabFilteredData\",\"since\":\"5000\"}");
}

QMap<QString, QString> SinceCursor::returnsDescriptions()
{
    return {{QStringLiteral("next"), tr("With 'since': the index to pass as 'since' next time")},
            {QStringLiteral("first"),
             tr("With 'since', when samples were lost: the index of the first sample in 'data'")},
            {QStringLiteral("dropped"),
             tr("With 'since', when samples were lost: how many samples after 'since' had already "
                "left the buffer (read more often or store longer)")}};
}
