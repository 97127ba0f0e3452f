#pragma once

#include "api/basederedocorenodecommand.h"

class TalvimarkModelAccess;

// Starts a device search on the engine; the application model hands it to the engine's thread, so the
// answer comes before the search has begun.
class StartSearch : public BaseDeredoCoreNodeCommand
{
    Q_OBJECT
public:
    StartSearch(TalvimarkModelAccess* model, QObject* parent = nullptr,
                HTWSCommandCategory* category = nullptr);

    bool processNodeCommand(DeredoCore* core, Referrer referrer, QJsonObject& result,
                            QMap<QString, QString>& args) override;
    QString getDescription() const override;

private:
    TalvimarkModelAccess* m_model;
};
