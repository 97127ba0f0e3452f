#pragma once

#include "htwscommand.h"

class EngineNodeAccess;

// Base of every application command. Commands that need the engines are given the application's
// engine access at construction; commands that need none (versions, settings) leave it null.
class DataServerCommand : public HTWSCommand
{
    Q_OBJECT
public:
    explicit DataServerCommand(QObject* parent = nullptr, HTWSCommandCategory* category = nullptr,
                               EngineNodeAccess* nodes = nullptr);

    EngineNodeAccess* nodes() const { return m_nodes; }

private:
    EngineNodeAccess* m_nodes;
};
