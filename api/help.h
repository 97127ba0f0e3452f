#pragma once

#include "htwscommand.h"

class CommandInfoHolder;

// Lists every visible command with its description, arguments and returned keys, sorted by name.
// It keeps its own copy of the command tables, replaced whole when the server's reference is
// rebuilt at start-up; it is only read afterwards.
class Help : public HTWSCommand
{
    Q_OBJECT
public:
    explicit Help(QObject* parent = nullptr, HTWSCommandCategory* category = nullptr);

    void setCommands(const CommandInfoHolder& info);

    bool processCommand(Referrer referrer, QJsonObject& result, QMap<QString, QString>& args) override;
    QString getDescription() const override;

private:
    QMap<QString, QString> m_descriptions;
    QMap<QString, QMap<QString, QString>> m_arguments;
    QMap<QString, QMap<QString, QString>> m_returns;
    QMap<QString, QString> m_names;
    QStringList m_list;
};
