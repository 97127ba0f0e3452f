/*
 * Reads the required "value" argument, rejects names that are too short, and passes the rest to
 * the model's setFavoriteDevice. No engine is asked, so the name is not checked against the found
 * devices.
 */
#include "makefavorite.h"

#include "commandarguments.h"

#include "api/talvimarkmodelaccess.h"

MakeFavorite::MakeFavorite(TalvimarkModelAccess* model, QObject* parent, HTWSCommandCategory* category)
    : DataServerCommand(parent, category, model), m_model(model)
{
}

bool MakeFavorite::processCommand(Referrer, QJsonObject& result, QMap<QString, QString>& args)
{
    QString value;
    if (!CommandArguments::required(*this, QStringLiteral("value"), args, result, value))
        return false;
    // A name such as "abc" (size 3) is refused with an error before the model is touched; "abcd"
    // passes.
    if (value.size() < 4) {
        result[QStringLiteral("error")] = QStringLiteral("Please provide a string of minimum 4 letters long");
        return false;
    }
    m_model->setFavoriteDevice(value);
    return true;
}

QString MakeFavorite::getDescription() const
{
    return tr("Makes selected device favorite");
}

QMap<QString, QString> MakeFavorite::getArgumentDescriptions() const
{
    return createArgs({
        {QStringLiteral("value"), tr("name of the device you want to make favorite")},
    });
}
