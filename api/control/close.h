#pragma once

#include "controlcommand.h"

// Ends the application: the main event loop is asked to exit with code 0 from the application's
// own thread, after this answer has been sent on its way.
class Close : public ControlCommand
{
    Q_OBJECT
    Q_CLASSINFO("category", "Miscellaneous")
public:
    explicit Close(TalvimarkModelAccess* model, QObject* parent = nullptr);

    bool processCommand(Referrer referrer, QJsonObject& result, QMap<QString, QString>& args) override;
    QString getDescription() const override;
};
