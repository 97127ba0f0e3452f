#include "setfilters.h"

#include "enginetask.h"

#include "api/talvimarkmodelaccess.h"
#include "core/deredocore.h"
#include "infra/settings/talvimarksettings.h"

SetFilters::SetFilters(TalvimarkModelAccess* model, QObject* parent, HTWSCommandCategory* category)
    : DataServerCommand(parent, category, model), m_model(model)
{
}

bool SetFilters::processCommand(Referrer, QJsonObject& result, QMap<QString, QString>&)
{
    DeredoCore* core = m_model->engine(0);
    if (!core) {
        result[QStringLiteral("error")] = QStringLiteral("This node index does not exist");
        return false;
    }
    const float lpf = 40.0f, hpf = 2.0f, bsf = 50.0f, bsf2 = 0.0f;
    // Rebuilt in the engine's thread, where the blocks run through the filters; the answer shows
    // the values the engine takes (they are within its range, so it keeps them unchanged).
    EngineTask::post(core, [=](DeredoCore* engine) { engine->setFilters(lpf, hpf, bsf, bsf2); });
    result[QStringLiteral("LPF")] = double(lpf);
    result[QStringLiteral("HPF")] = double(hpf);
    result[QStringLiteral("BSF")] = double(bsf);
    result[QStringLiteral("BSF2")] = double(bsf2);
    // Each setter stores and announces only a value that differs.
    if (TalvimarkSettings* settings = m_model->settings()) {
        settings->setLPF(lpf);
        settings->setHPF(hpf);
        settings->setBSF(bsf);
        settings->setBSF2(bsf2);
    }
    return true;
}

QString SetFilters::getDescription() const
{
    return tr("Sets filter settings");
}
