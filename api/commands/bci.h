#pragma once

#include "api/basederedocorenodecommand.h"

class TalvimarkModelAccess;

// Every control value of one engine: the recognised mental state, the meditation and concentration scores
// and the value of each custom algorithm offered to controls.
class BCI : public BaseDeredoCoreNodeCommand
{
    Q_OBJECT
public:
    BCI(TalvimarkModelAccess* model, QObject* parent = nullptr, HTWSCommandCategory* category = nullptr);

    bool processNodeCommand(DeredoCore* core, Referrer referrer, QJsonObject& result,
                            QMap<QString, QString>& args) override;
    QString getDescription() const override;
    QMap<QString, QString> getReturnsDescriptions() const override;

    // Writes this command's keys for the engine at index into result.
    static void describe(const TalvimarkModelAccess* model, int index, const DeredoCore* core,
                         QJsonObject& result);

private:
    TalvimarkModelAccess* m_model;
};
