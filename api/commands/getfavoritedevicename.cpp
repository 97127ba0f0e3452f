/*
 * Returns the model's favourite device name under "device". It reads the name from the model, not
 * from any engine, so it answers even when no engine exists, and it always succeeds.
 */
#include "getfavoritedevicename.h"

#include "api/talvimarkmodelaccess.h"

GetFavoriteDeviceName::GetFavoriteDeviceName(TalvimarkModelAccess* model, QObject* parent,
                                             HTWSCommandCategory* category)
    : DataServerCommand(parent, category, model), m_model(model)
{
}

bool GetFavoriteDeviceName::processCommand(Referrer, QJsonObject& result, QMap<QString, QString>&)
{
    result[QStringLiteral("device")] = m_model->favoriteDevice();
    return true;
}

QString GetFavoriteDeviceName::getDescription() const
{
    return tr("Returns favorite device name");
}

QMap<QString, QString> GetFavoriteDeviceName::getReturnsDescriptions() const
{
    return createArgs({
        {QStringLiteral("device"), tr("favorite device name")},
    });
}
