#pragma once

#include <QMetaObject>
#include <QVector>

// Holds signal connections so that they can be dropped all together, when cleared or destroyed.
class ConnectionHelper
{
public:
    ConnectionHelper() = default;
    ~ConnectionHelper();
    ConnectionHelper(const ConnectionHelper&) = delete;
    ConnectionHelper& operator=(const ConnectionHelper&) = delete;

    ConnectionHelper& operator<<(const QMetaObject::Connection& connection);
    void add(const QMetaObject::Connection& connection);
    void clear();
    int size() const { return m_connections.size(); }

private:
    QVector<QMetaObject::Connection> m_connections;
};
