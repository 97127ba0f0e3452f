#pragma once

#include <QObject>

// Link state of a device. Registered so that its names are what the API reports.
namespace ConnectionStates {
Q_NAMESPACE
enum ConnectionState { CONNECTED = 0, NOT_CONNECTED = 1, AWAITING_CONNECTION = 2 };
Q_ENUM_NS(ConnectionState)
} // namespace ConnectionStates

using ConnectionState = ConnectionStates::ConnectionState;
Q_DECLARE_METATYPE(ConnectionStates::ConnectionState)
