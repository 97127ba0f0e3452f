/*
 * Collects valid connections and disconnects them all on clear() or destruction; add() drops
 * invalid ones, so size() counts only connections that were actually made.
 */
#include "infra/connectionhelper.h"

#include <QObject>

ConnectionHelper::~ConnectionHelper()
{
    clear();
}

ConnectionHelper& ConnectionHelper::operator<<(const QMetaObject::Connection& connection)
{
    add(connection);
    return *this;
}

void ConnectionHelper::add(const QMetaObject::Connection& connection)
{
    if (connection)
        m_connections.append(connection);
}

void ConnectionHelper::clear()
{
    for (const auto& c : qAsConst(m_connections))
        QObject::disconnect(c);
    m_connections.clear();
}
