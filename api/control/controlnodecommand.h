#pragma once

#include "api/basederedocorenodecommand.h"

#include <QString>

class TalvimarkModelAccess;

// A command of the application that acts on one engine ("node") or on its mental-state
// controller, given the application model it reaches them through. Its category is named by
// Q_CLASSINFO("category", ...) as for ControlCommand.
class ControlNodeCommand : public BaseDeredoCoreNodeCommand
{
    Q_OBJECT
public:
    ControlNodeCommand(TalvimarkModelAccess* model, quint8 flags, QObject* parent = nullptr);

    TalvimarkModelAccess* model() const { return m_model; }

protected:
    // The record session belongs to the engine's thread, so record operations run there
    // (ThreadCall); this is the answer when the engine did not run them in time.
    static void setEngineTimeoutError(QJsonObject& result);

private:
    TalvimarkModelAccess* m_model;
};
