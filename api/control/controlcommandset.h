#pragma once

#include <QList>
#include <QString>

class HTWSCommand;
class QObject;
class TalvimarkModelAccess;

// The recording, mental-state, settings and application commands, for the registry.
class ControlCommandSet
{
public:
    // One of each, in the order of the reference, parented to parent.
    static QList<HTWSCommand*> create(TalvimarkModelAccess* model, QObject* parent);
    // The reference chapter a command class names with Q_CLASSINFO("category", ...); empty when
    // it names none.
    static QString categoryName(const QObject* command);
};
