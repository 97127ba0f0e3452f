/*
 * Default behaviour for commands plus argument helpers. The name comes from the run-time class
 * name, and the default description, argument and return descriptions are all empty. The
 * body-taking entry point simply forwards to processCommand(), so subclasses only need to override
 * it when they read the body. The static helpers build description maps and look up arguments
 * without changing them.
 */
#include "htwscommand.h"

HTWSCommand::HTWSCommand(QObject* parent, HTWSCommandCategory* category)
    : QObject(parent), m_category(category)
{
}

QString HTWSCommand::name() const
{
    // This uses the most derived class, because metaObject() is virtual.
    return QString::fromLatin1(metaObject()->className()).toLower();
}

bool HTWSCommand::isSecret() const
{
    return false;
}

bool HTWSCommand::processCommandWithBody(Referrer referrer, QJsonObject& result, QMap<QString, QString>& args,
                                         QByteArray& /*body*/)
{
    // The body is dropped here. Commands that need it must override this method.
    return processCommand(referrer, result, args);
}

QString HTWSCommand::getDescription() const
{
    return QString();
}

QMap<QString, QString> HTWSCommand::getArgumentDescriptions() const
{
    return {};
}

QMap<QString, QString> HTWSCommand::getReturnsDescriptions() const
{
    return {};
}

QMap<QString, QString> HTWSCommand::createArgs(QList<ArgumentInfo>&& infos)
{
    QMap<QString, QString> map;
    // The infos list is consumed by moving from it. QMap::insert replaces an existing value, so a
    // later duplicate name wins.
    for (ArgumentInfo& info : infos)
        map.insert(std::move(info.name), std::move(info.description));
    return map;
}

QString HTWSCommand::argumentCaseInsensitive(QMap<QString, QString>& args, QString& key, QString defaultValue)
{
    // The scan runs in the QMap's sorted key order. If several keys differ only in case, the one
    // sorting first wins.
    for (auto it = args.constBegin(); it != args.constEnd(); ++it) {
        if (it.key().compare(key, Qt::CaseInsensitive) == 0)
            return it.value();
    }
    return defaultValue;
}

QVariant HTWSCommand::getAnyArgumentOrErrorIfNeeded(QStringList names, QString& foundName,
                                                    QJsonObject& result, QMap<QString, QString>& args)
{
    for (const QString& name : names) {
        const auto it = args.constFind(name);
        if (it != args.constEnd()) {
            foundName = name;
            return QVariant(it.value());
        }
    }
    // Reached only when none of the names is present. For names {"a", "b"}, the error reads
    // "Please specify any of 'a' or 'b' as an argument", and foundName is left untouched.
    QStringList quoted;
    for (const QString& name : names)
        quoted << QLatin1Char('\'') + name + QLatin1Char('\'');
    result[QStringLiteral("error")] = QStringLiteral("Please specify any of ") +
                                      quoted.join(QStringLiteral(" or ")) + QStringLiteral(" as an argument");
    return QVariant();
}
