/*
 * Copies the description, argument table and return table of each non-secret command into maps
 * keyed by its name. names maps each kept name to itself, so its keys list the visible commands in
 * sorted order.
 */
#include "commandinfoholder.h"

#include "htwscommand.h"

CommandInfoHolder::CommandInfoHolder(const QList<HTWSCommand*>& commands, QObject* parent) : QObject(parent)
{
    for (const HTWSCommand* command : commands) {
        if (command->isSecret())
            continue;
        const QString name = command->name();
        descriptions.insert(name, command->getDescription());
        arguments.insert(name, command->getArgumentDescriptions());
        returns.insert(name, command->getReturnsDescriptions());
        names.insert(name, name);
    }
}
