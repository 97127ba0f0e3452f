#pragma once

#include "controlcommand.h"

// The application's version, the HTTP port it serves and its interface language.
class Version : public ControlCommand
{
    Q_OBJECT
    Q_CLASSINFO("category", "Miscellaneous")
public:
    explicit Version(TalvimarkModelAccess* model, QObject* parent = nullptr);

    bool processCommand(Referrer referrer, QJsonObject& result, QMap<QString, QString>& args) override;
    QString getDescription() const override;
    QMap<QString, QString> getReturnsDescriptions() const override;
};
