/*
 * Reports engine 0's storage time in seconds. It derives from the plain command base rather than
 * the node base, so it resolves engine 0 itself and writes its own error when that engine is
 * absent.
 */
#include "getdatastoragetime.h"

#include "api/talvimarkmodelaccess.h"
#include "core/deredocore.h"

GetDataStorageTime::GetDataStorageTime(TalvimarkModelAccess* model, QObject* parent,
                                       HTWSCommandCategory* category)
    : DataServerCommand(parent, category, model), m_model(model)
{
}

bool GetDataStorageTime::processCommand(Referrer, QJsonObject& result, QMap<QString, QString>&)
{
    const DeredoCore* core = m_model->engine(0);
    // Only engine 0 is consulted; no node argument is read, so the error text speaks of a node
    // index that was never given.
    if (!core) {
        result[QStringLiteral("error")] = QStringLiteral("This node index does not exist");
        return false;
    }
    result[QStringLiteral("storageTime")] = core->getStorageTimeSeconds();
    return true;
}

QString GetDataStorageTime::getDescription() const
{
    return tr("Current storage time (seconds) for data (including the data for 'DataGrabMode')");
}

QMap<QString, QString> GetDataStorageTime::getReturnsDescriptions() const
{
    return createArgs({
        {QStringLiteral("storageTime"), tr("Amount of storage time in seconds")},
    });
}
