#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QMap>
#include <QObject>
#include <QString>

// Takes HTTP requests whose path starts with "/" + name before commands do and answers with JSON.
// Called from HTTP connection threads, possibly several at once.
class ActionHandler : public QObject
{
    Q_OBJECT
public:
    explicit ActionHandler(const QString& name, QObject* parent = nullptr);

    QString name() const { return m_name; }
    virtual bool action(QMap<QString, QString>& args, QByteArray& body, QJsonObject& result);

private:
    QString m_name;
};
