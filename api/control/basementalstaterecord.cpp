/*
 * Records or erases one mental state's training file, chosen by m_record. stateIndex validates
 * "index" against the portal's maxStates, and GetMentalStateFile reuses it.
 */
#include "basementalstaterecord.h"

#include "api/talvimarkmodelaccess.h"
#include "core/recognition/portal.h"

BaseMentalStateRecord::BaseMentalStateRecord(TalvimarkModelAccess* model, bool record, QObject* parent)
    : ControlNodeCommand(model, RequiresStartedDevice, parent), m_record(record)
{
}

int BaseMentalStateRecord::stateIndex(const QMap<QString, QString>& args, int maxStates, QJsonObject& result)
{
    bool ok = false;
    const int index = args.value(QStringLiteral("index")).trimmed().toInt(&ok);
    // Example: with maxStates 4, " 3 " is trimmed to 3 and accepted. "5" or "x" gives 0 with the
    // error "Provide 'index' of state between 1 and 4".
    if (!ok || index < 1 || index > maxStates) {
        result[QStringLiteral("error")] = QStringLiteral("Provide 'index' of state between 1 and") +
                                          QLatin1Char(' ') + QString::number(maxStates);
        // Valid indices start at 1, so 0 can serve as the failure value.
        return 0;
    }
    return index;
}

bool BaseMentalStateRecord::processNodeCommand(DeredoCore*, Referrer, QJsonObject& result,
                                               QMap<QString, QString>& args)
{
    Portal* portal = model()->portal(nodeIndex(args));
    if (!portal)
        return false;
    const int index = stateIndex(args, portal->maxStates(), result);
    if (index < 1)
        return false;
    // The lambdas copy portal and index because they run later, on the portal's thread.
    if (m_record)
        QMetaObject::invokeMethod(
            portal, [portal, index] { portal->recordState(index); }, Qt::QueuedConnection);
    else
        QMetaObject::invokeMethod(
            portal, [portal, index] { portal->eraseState(index); }, Qt::QueuedConnection);
    return true;
}

QMap<QString, QString> BaseMentalStateRecord::getArgumentDescriptions() const
{
    return createArgs({{QStringLiteral("index"), tr("Index of state")}});
}
