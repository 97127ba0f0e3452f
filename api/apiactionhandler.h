#pragma once

#include "rawactionhandler.h"

class HTWSServer;

// Serves the API reference page at /api. The page is built once, when the handler is created
// (the command set is fixed by then), and only read afterwards by the connection threads.
class APIActionHandler : public RawActionHandler
{
    Q_OBJECT
public:
    APIActionHandler(const QString& templatePath, const HTWSServer* server, QObject* parent = nullptr);

    bool action(QMap<QString, QString>& args, QByteArray& body, HttpResponse& response) override;
    const QByteArray& page() const { return m_page; }

private:
    QByteArray m_page;
};
