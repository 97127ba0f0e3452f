#pragma once

#include "api/basederedocorenodecommand.h"
#include "core/deredocore.h"

class TalvimarkModelAccess;

// Sets one of the engine's filters (HPF, LPF or BSF) from the argument "value" in Hz, 0 to 100
// (0 turns the filter off), keeps the others, and remembers the new value in the settings.
class BaseSetFilterCommand : public BaseDeredoCoreNodeCommand
{
    Q_OBJECT
public:
    BaseSetFilterCommand(DeredoCore::Filters filter, TalvimarkModelAccess* model, QObject* parent = nullptr,
                         HTWSCommandCategory* category = nullptr);

    bool processNodeCommand(DeredoCore* core, Referrer referrer, QJsonObject& result,
                            QMap<QString, QString>& args) override;
    QMap<QString, QString> getArgumentDescriptions() const override;

    // Stores this command's own value, taken from the four given ones, in the settings.
    virtual void applyFilterValue(float lpf, float hpf, float bsf, float bsf2) = 0;

    // The filter value in "text", or false with the error for it.
    static bool parseValue(const QString& text, QJsonObject& result, float& value);

protected:
    TalvimarkModelAccess* model() const { return m_model; }

private:
    DeredoCore::Filters m_filter;
    TalvimarkModelAccess* m_model;
};
