/*
 * Logs a debug line when a named timer is stopped and whenever any instance is destroyed.
 */
#include "infra/ntimer.h"

#include <QDebug>

NTimer::NTimer(QObject* parent) : QTimer(parent) {}

NTimer::~NTimer()
{
    qDebug() << "Destroy ntimer";
}

void NTimer::stop()
{
    QTimer::stop();
    if (!objectName().isEmpty())
        qDebug() << "stopped" << objectName();
}
