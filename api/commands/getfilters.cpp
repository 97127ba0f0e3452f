/*
 * Reports the engine's four filter settings as separate JSON numbers and always succeeds.
 */
#include "getfilters.h"

#include "api/talvimarkmodelaccess.h"
#include "core/deredocore.h"

GetFilters::GetFilters(TalvimarkModelAccess* model, QObject* parent, HTWSCommandCategory* category)
    : BaseDeredoCoreNodeCommand(model, 0, parent, category)
{
}

bool GetFilters::processNodeCommand(DeredoCore* core, Referrer, QJsonObject& result, QMap<QString, QString>&)
{
    // getFilters writes all four through references; each float is widened to double for its JSON
    // value.
    float lpf, hpf, bsf, bsf2;
    core->getFilters(lpf, hpf, bsf, bsf2);
    result[QStringLiteral("LPF")] = double(lpf);
    result[QStringLiteral("HPF")] = double(hpf);
    result[QStringLiteral("BSF")] = double(bsf);
    // Unlike CurrentDeviceInfo::describe, BSF2 is reported even when zero or negative, so clients
    // always see all four keys.
    result[QStringLiteral("BSF2")] = double(bsf2);
    return true;
}

QString GetFilters::getDescription() const
{
    return tr("Returns filters values");
}

QMap<QString, QString> GetFilters::getReturnsDescriptions() const
{
    return createArgs({
        {QStringLiteral("LPF"), tr("filter's LPF")},
        {QStringLiteral("HPF"), tr("filter's HPF")},
        {QStringLiteral("BSF"), tr("filter's BSF")},
        {QStringLiteral("BSF2"), tr("filter's BSF2")},
    });
}
