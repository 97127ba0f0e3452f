/*
 * Stores the engine access beside the base command; it stays null for commands without engines.
 */
#include "dataservercommand.h"

DataServerCommand::DataServerCommand(QObject* parent, HTWSCommandCategory* category, EngineNodeAccess* nodes)
    : HTWSCommand(parent, category), m_nodes(nodes)
{
}
