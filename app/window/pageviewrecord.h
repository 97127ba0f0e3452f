#pragma once

#include "app/window/page.h"

#include <QUrl>

class QLabel;
class QStackedLayout;
class QWebEngineView;

// "Records": the record viewer web application, served by the local command server on the
// loopback interface, in an embedded web view. The view is created when the page is first shown,
// so a window that never shows the records starts no browser engine.
class PageViewRecord : public Page
{
    Q_OBJECT
public:
    PageViewRecord(int apiPort, bool embedWeb, QWidget* parent = nullptr);

    // "http://127.0.0.1:<port>/edf/index.html#/?noLanguageSelector=true&lang=<code>", with
    // "&file=<path>" (percent-encoded) when a file is to be opened.
    static QUrl viewerUrl(int apiPort, const QString& language, const QString& fileName = QString());
    QUrl currentUrl() const { return m_url; }
    QString openedFile() const { return m_file; }
    bool hasWebView() const { return m_view != nullptr; }
    QWebEngineView* webView() const { return m_view; }

public slots:
    void openFile(QString fileName);
    void reload();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void load();

    int m_apiPort;
    bool m_embedWeb;
    QString m_file;
    QUrl m_url;
    QStackedLayout* m_stack;
    QLabel* m_address;
    QWebEngineView* m_view = nullptr;
};
