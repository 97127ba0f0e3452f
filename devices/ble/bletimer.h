#pragma once

#include <QObject>

// A timer handed out by a BleTimeSource. The Bluetooth devices use only this interface, so the
// same protocol code runs on the wall clock in the application and on a driven clock in tests.
class BleTimer : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual void start(int intervalMs) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
    virtual void setSingleShot(bool singleShot) = 0;
    virtual int interval() const = 0;

signals:
    void timeout();
};
