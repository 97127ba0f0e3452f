/*
 * Lists the screens by running the enumeration on the application object's thread through
 * ThreadCall::run; an empty result from that call becomes an error. Without a QGuiApplication the
 * command succeeds with an empty array.
 */
#include "screeninfo.h"

#include "threadcall.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QScreen>

ScreenInfo::ScreenInfo(TalvimarkModelAccess* model, QObject* parent) : ControlCommand(model, parent) {}

bool ScreenInfo::processCommand(Referrer, QJsonObject& result, QMap<QString, QString>&)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!qobject_cast<QGuiApplication*>(app)) { // headless: no screens to list
        result[QStringLiteral("screens")] = QJsonArray();
        return true;
    }
    const auto screens = ThreadCall::run<QJsonArray>(app, [] {
        QJsonArray list;
        for (const QScreen* screen : QGuiApplication::screens()) {
            // Geometry is in device-independent pixels; pixelRatio gives the factor to device
            // pixels.
            const QRect g = screen->geometry();
            const double dpi = screen->physicalDotsPerInch();
            list.append(QJsonObject{{QStringLiteral("width"), g.width()},
                                    {QStringLiteral("height"), g.height()},
                                    {QStringLiteral("x"), g.x()},
                                    {QStringLiteral("y"), g.y()},
                                    {QStringLiteral("pixelRatio"), screen->devicePixelRatio()},
                                    {QStringLiteral("dpi"), dpi},
                                    {QStringLiteral("dpmm"), dpi / 25.4}});
        }
        return list;
    });
    if (!screens) {
        result[QStringLiteral("error")] = QStringLiteral("The application did not answer in time");
        return false;
    }
    result[QStringLiteral("screens")] = *screens;
    return true;
}

QMap<QString, QString> ScreenInfo::getReturnsDescriptions() const
{
    return createArgs({{QStringLiteral("screens"), tr("Array of screens infos")}});
}
