#pragma once

class QWebEngineView;
class QWidget;

// Creates the embedded web views of the pages. Chromium refuses to start its sandbox for the
// root user; a program started as root (containers, kiosks) would show blank pages. Before the
// first view is made, such a process turns the sandbox off (QTWEBENGINE_DISABLE_SANDBOX, unless the
// environment already decides) and says so in the console.
class WebViewFactory
{
public:
    static QWebEngineView* create(QWidget* parent);
};
