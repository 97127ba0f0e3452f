#pragma once

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

class HTWSCommand;

// A snapshot of the visible (not secret) commands, keyed by command name; a later command with
// the same name replaces an earlier one.
class CommandInfoHolder : public QObject
{
    Q_OBJECT
public:
    explicit CommandInfoHolder(const QList<HTWSCommand*>& commands, QObject* parent = nullptr);

    QMap<QString, QString> descriptions;
    QMap<QString, QMap<QString, QString>> arguments;
    QMap<QString, QMap<QString, QString>> returns;
    QMap<QString, QString> names;
};
