#include "close.h"

#include <QCoreApplication>

Close::Close(TalvimarkModelAccess* model, QObject* parent) : ControlCommand(model, parent) {}

bool Close::processCommand(Referrer, QJsonObject&, QMap<QString, QString>&)
{
    // Queued even on the application's own thread (WebSocket), so the answer is written first.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    return true;
}

QString Close::getDescription() const
{
    return tr("Closes the applcation");
}
