/*
 * Checks the required annotation text and the optional times. It then runs addAnnotation in the
 * engine's thread through ThreadCall and uses the onset that comes back. An empty result is
 * reported as an engine timeout. A negative onset means nothing was written, and the command then
 * fails.
 */
#include "addedfannotation.h"

#include "threadcall.h"

#include "core/deredocore.h"

AddEDFAnnotation::AddEDFAnnotation(TalvimarkModelAccess* model, QObject* parent)
    : ControlNodeCommand(model, RequiresStartedDevice, parent)
{
}

bool AddEDFAnnotation::processNodeCommand(DeredoCore* core, Referrer, QJsonObject& result,
                                          QMap<QString, QString>& args)
{
    const auto text = args.constFind(QStringLiteral("text"));
    if (text == args.constEnd()) {
        result[QStringLiteral("error")] = QStringLiteral("Provide 'text' parameter");
        return false;
    }
    // A position that is not a number would silently become 0 (the record's start): refuse it.
    int times[2] = {-1, -1};
    const QString names[2] = {QStringLiteral("pos"), QStringLiteral("duration")};
    const QString echoes[2] = {QStringLiteral("pos_ms"), QStringLiteral("dur")};
    // Both times go through the same parse, and each accepted value is echoed under its own key.
    // For example, "pos=1500" gives pos_ms 1500, " 200 " is trimmed to 200, and "1.5" is refused.
    for (int i = 0; i < 2; ++i) {
        const auto it = args.constFind(names[i]);
        if (it == args.constEnd())
            continue;
        bool ok = false;
        times[i] = it.value().trimmed().toInt(&ok);
        if (!ok) {
            result[QStringLiteral("error")] =
                QStringLiteral("'%1' must be a whole number of milliseconds").arg(names[i]);
            return false;
        }
        result[echoes[i]] = times[i];
    }
    const QString annotation = text.value();
    const int start = times[0];
    const int duration = times[1];
    // Every value is captured by copy because the lambda runs in the engine's thread.
    const auto pos = ThreadCall::run<int>(core, [core, annotation, start, duration] {
        return core->addAnnotation(annotation, start, duration);
    });
    if (!pos) {
        setEngineTimeoutError(result);
        return false;
    }
    // A negative onset is still reported under "pos". The error text is added only when no record
    // is running.
    result[QStringLiteral("pos")] = *pos;
    if (*pos < 0 && !core->isRecording())
        result[QStringLiteral("error")] = QStringLiteral("Record has not been started");
    return *pos >= 0;
}

QString AddEDFAnnotation::getDescription() const
{
    return tr("Adding annotation to EDF");
}

QMap<QString, QString> AddEDFAnnotation::getArgumentDescriptions() const
{
    return createArgs({{QStringLiteral("text"), tr("Text for annotation")},
                       {QStringLiteral("pos"), tr("Position in msecs")},
                       {QStringLiteral("duration"), tr("Duration in msecs")}});
}
