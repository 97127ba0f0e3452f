#include "basesetfiltercommand.h"

#include "commandarguments.h"
#include "enginetask.h"

#include "api/talvimarkmodelaccess.h"

#include <cmath>

BaseSetFilterCommand::BaseSetFilterCommand(DeredoCore::Filters filter, TalvimarkModelAccess* model,
                                           QObject* parent, HTWSCommandCategory* category)
    : BaseDeredoCoreNodeCommand(model, 0, parent, category), m_filter(filter), m_model(model)
{
}

QMap<QString, QString> BaseSetFilterCommand::getArgumentDescriptions() const
{
    return createArgs({{QStringLiteral("value"), tr("Floating point value of filter (0..100 Hz)")}});
}

bool BaseSetFilterCommand::parseValue(const QString& text, QJsonObject& result, float& value)
{
    bool ok = false;
    value = text.toFloat(&ok);
    if (!ok) {
        result[QStringLiteral("error")] =
            QStringLiteral("Could not parse '") + text + QStringLiteral("' as float");
        return false;
    }
    // "nan" and "inf" parse as floats; NaN would also slip past both comparisons below.
    if (!std::isfinite(value) || value < 0.0f || value > 100.0f) {
        result[QStringLiteral("error")] =
            QStringLiteral("Filter value should be between 0 (off) and 100 Hz, '") + text +
            QStringLiteral("' given");
        return false;
    }
    return true;
}

bool BaseSetFilterCommand::processNodeCommand(DeredoCore* core, Referrer, QJsonObject& result,
                                              QMap<QString, QString>& args)
{
    QString text;
    if (!CommandArguments::required(*this, QStringLiteral("value"), args, result, text))
        return false;
    float value = 0.0f;
    if (!parseValue(text, result, value))
        return false;

    float lpf, hpf, bsf, bsf2;
    core->getFilters(lpf, hpf, bsf, bsf2);
    switch (m_filter) {
    case DeredoCore::HPF: hpf = value; break;
    case DeredoCore::LPF: lpf = value; break;
    case DeredoCore::BSF: bsf = value; break;
    }
    applyFilterValue(lpf, hpf, bsf, bsf2);

    // The filters are rebuilt in the engine's thread, where the blocks run through them. The
    // other three values are read there too, so that two commands setting different filters at
    // once do not undo each other.
    const DeredoCore::Filters filter = m_filter;
    EngineTask::post(core, [filter, value](DeredoCore* engine) {
        float l, h, b, b2;
        engine->getFilters(l, h, b, b2);
        switch (filter) {
        case DeredoCore::HPF: h = value; break;
        case DeredoCore::LPF: l = value; break;
        case DeredoCore::BSF: b = value; break;
        }
        engine->setFilters(l, h, b, b2);
    });
    return true;
}
