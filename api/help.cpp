/*
 * Builds the help answer from copies of the command tables that setCommands takes. There is one
 * JSON object per name in the names map, with its description and, when present, its arguments and
 * returned keys as name/value arrays. Until setCommands has run, the answer has an empty
 * "commands" array.
 */
#include "help.h"

#include "commandinfoholder.h"

#include <QJsonArray>

namespace {

// Keeps the map's sorted key order, so {"b": "x", "a": "y"} gives [{"name": "a", "value": "y"},
// {"name": "b", "value": "x"}].
QJsonArray nameValueArray(const QMap<QString, QString>& map)
{
    QJsonArray array;
    for (auto it = map.constBegin(); it != map.constEnd(); ++it)
        array.append(QJsonObject{{QStringLiteral("name"), it.key()}, {QStringLiteral("value"), it.value()}});
    return array;
}

} // namespace

Help::Help(QObject* parent, HTWSCommandCategory* category) : HTWSCommand(parent, category) {}

void Help::setCommands(const CommandInfoHolder& info)
{
    m_descriptions = info.descriptions;
    m_arguments = info.arguments;
    m_returns = info.returns;
    m_names = info.names;
    // QMap keys come out sorted, so commands are listed by name. The other tables are looked up by
    // these names and give empty values for names they lack.
    m_list = m_names.keys();
}

bool Help::processCommand(Referrer, QJsonObject& result, QMap<QString, QString>&)
{
    QJsonArray commands;
    for (const QString& name : qAsConst(m_list)) {
        QJsonObject entry{{QStringLiteral("command"), name},
                          {QStringLiteral("description"), m_descriptions.value(name)}};
        const QMap<QString, QString> args = m_arguments.value(name);
        // A command without arguments gets no "args" key rather than an empty array; the same
        // holds for "returns".
        if (!args.isEmpty())
            entry[QStringLiteral("args")] = nameValueArray(args);
        const QMap<QString, QString> returns = m_returns.value(name);
        if (!returns.isEmpty())
            entry[QStringLiteral("returns")] = nameValueArray(returns);
        commands.append(entry);
    }
    result[QStringLiteral("commands")] = commands;
    return true;
}

QString Help::getDescription() const
{
    return tr("Returns all available commands with their descriptions and arguments");
}
