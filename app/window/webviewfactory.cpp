#include "app/window/webviewfactory.h"

#include "infra/console/globalconsole.h"

#include <QWebEngineView>
#include <QtGlobal>

#include <unistd.h>

namespace {
void prepareOnce()
{
    // The GUI thread alone creates views; a static initialiser still makes this run once.
    static const bool prepared = [] {
        if (::geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX")) {
            qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
            GlobalConsole::writeLine(
                QStringLiteral("Web pages: running as root, the browser engine's sandbox is off"));
        }
        return true;
    }();
    Q_UNUSED(prepared)
}
} // namespace

QWebEngineView* WebViewFactory::create(QWidget* parent)
{
    prepareOnce();
    return new QWebEngineView(parent);
}
