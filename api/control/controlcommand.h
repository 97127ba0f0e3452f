#pragma once

#include "api/dataservercommand.h"

class TalvimarkModelAccess;

// A command of the application that needs no engine (records, settings, versions, the
// application itself), given the application model it acts on.
//
// Each command class names its reference chapter with Q_CLASSINFO("category", ...), which the
// registry reads through ControlCommandSet::categoryName() to file it under that category.
class ControlCommand : public DataServerCommand
{
    Q_OBJECT
public:
    explicit ControlCommand(TalvimarkModelAccess* model, QObject* parent = nullptr);

    TalvimarkModelAccess* model() const { return m_model; }

private:
    TalvimarkModelAccess* m_model;
};
