#pragma once

#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QString>

class HttpResponse;

// Takes HTTP requests whose path starts with "/" + name and writes the whole response itself.
// Called from HTTP connection threads, possibly several at once.
class RawActionHandler : public QObject
{
    Q_OBJECT
public:
    explicit RawActionHandler(const QString& name, QObject* parent = nullptr);

    QString name() const { return m_name; }
    virtual bool action(QMap<QString, QString>& args, QByteArray& body, HttpResponse& response);

private:
    QString m_name;
};
