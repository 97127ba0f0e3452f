#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QReadWriteLock>
#include <QString>

#include <memory>

class ActionHandler;
class HttpAccessPolicy;
class HttpListener;
class HttpRequest;
class HttpResponse;
class HttpStaticFiles;
class JsonAnswerParts;
class NHttpRequestHandler;
class RawActionHandler;

// The HTTP side of the command server: path handlers first, then the commands (through
// onAction), then "/hello", downloads and the static files of the web folder; everything else
// gets the JSON answer. Runs in the HTTP connection threads; the handler lists are guarded so
// that handlers may be added while requests are served.
//
// It listens on loopback only unless network mode is switched on through the access policy;
// the stack refuses foreign Host and Origin headers before a request reaches action().
class NHttpServer : public QObject
{
    Q_OBJECT
public:
    // Qt resources are served only below this prefix (for example "/:/web/index.html").
    static constexpr const char* resourcePrefix = ":/web/";

    NHttpServer(unsigned port, const QString& folder, QObject* parent = nullptr);
    ~NHttpServer() override;

    void addAction(ActionHandler* handler);
    void addAction(RawActionHandler* handler);
    // Takes a handler out of the list; it stays alive (a request may still be using it).
    void removeAction(RawActionHandler* handler);
    void setFolder(const QString& folder);
    QString currentFolder() const;
    unsigned port() const;
    bool isListening() const;
    // Network mode also rebinds the listener to every interface (and back to loopback).
    void setAccessPolicy(const HttpAccessPolicy& policy);
    void close();

    // Always true: every request gets an answer.
    bool action(const QString& path, HttpRequest& request, HttpResponse& response);

    static QMap<QString, QString> parseUrl(const QString& url);

signals:
    void preaction(QString& action);
    void onAction(QString action, QMap<QString, QString>& args, QByteArray& body, QJsonObject& result,
                  bool& handled);

private:
    void createListener(bool networkWide);
    void sendJson(QJsonObject& result, bool handled, const QMap<QString, QString>& args,
                  const JsonAnswerParts& parts, HttpResponse& response);
    bool sendStaticFile(const QString& path, HttpResponse& response) const;

    mutable QReadWriteLock m_lock; // guards the handler lists and the folder
    QList<ActionHandler*> m_actions;
    QList<RawActionHandler*> m_rawActions;
    QString m_folder;
    std::shared_ptr<const HttpStaticFiles> m_files;
    NHttpRequestHandler* m_requestHandler;
    HttpListener* m_listener = nullptr;
    unsigned m_port;
    bool m_networkWide = false;
};
