#pragma once

#include "argumentinfo.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

class HTWSCommandCategory;

// One operation offered to other programs over HTTP and WebSocket. A command keeps no state per
// request: HTTP requests call it from their connection threads while WebSocket messages call it
// from the server's thread, with no lock around it.
//
// A handler fills the answer object with its own keys and returns its success; on failure it
// writes a human-readable text under "error" first (the server adds "result", "time" and
// "command").
class HTWSCommand : public QObject
{
    Q_OBJECT
public:
    explicit HTWSCommand(QObject* parent = nullptr, HTWSCommandCategory* category = nullptr);

    HTWSCommandCategory* category() const { return m_category; }
    void setCategory(HTWSCommandCategory* category) { m_category = category; }

    // The class name in lower case: the command "ListDevices" is called "listdevices".
    virtual QString name() const;
    // A secret command runs but is left out of Help and of the API reference.
    virtual bool isSecret() const;
    virtual bool processCommand(Referrer referrer, QJsonObject& result, QMap<QString, QString>& args) = 0;
    // The body of an HTTP request (POST); by default ignored.
    virtual bool processCommandWithBody(Referrer referrer, QJsonObject& result, QMap<QString, QString>& args,
                                        QByteArray& body);
    virtual QString getDescription() const;
    virtual QMap<QString, QString> getArgumentDescriptions() const;
    virtual QMap<QString, QString> getReturnsDescriptions() const;

    // name -> description; a repeated name keeps its last description.
    static QMap<QString, QString> createArgs(QList<ArgumentInfo>&& infos);
    // The value of the first argument whose name equals key ignoring case, else defaultValue.
    static QString argumentCaseInsensitive(QMap<QString, QString>& args, QString& key,
                                           QString defaultValue = QString());
    // The value of the first of names present (exact names, in the given order) as a string
    // variant, its name in foundName; none present: an "error" naming all of them and an invalid
    // variant.
    static QVariant getAnyArgumentOrErrorIfNeeded(QStringList names, QString& foundName, QJsonObject& result,
                                                  QMap<QString, QString>& args);

private:
    HTWSCommandCategory* m_category;
};
