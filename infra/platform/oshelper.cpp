/*
 * Creates a screen-awake inhibitor parented to the application object and starts it, leaving its
 * lifetime to Qt's parent-child cleanup.
 */
#include "infra/platform/oshelper.h"

#include "infra/platform/screenawakeinhibitor.h"

#include <QCoreApplication>

ScreenAwakeInhibitor* OSHelper::keepScreenAwake(const QString& reason)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return nullptr;
    auto* inhibitor = new ScreenAwakeInhibitor(app);
    inhibitor->inhibit(QCoreApplication::applicationName(), reason);
    return inhibitor;
}
