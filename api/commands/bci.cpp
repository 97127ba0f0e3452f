/*
 * describe fills one engine's keys and is shared with BCIs, so the single-engine and all-engine
 * answers carry the same values. processNodeCommand adds nothing beyond calling it with the node
 * index.
 */
#include "bci.h"

#include "api/talvimarkmodelaccess.h"
#include "core/deredocore.h"
#include "core/recognition/portal.h"
#include "dsp/analysis/custombcialgorithm.h"

BCI::BCI(TalvimarkModelAccess* model, QObject* parent, HTWSCommandCategory* category)
    : BaseDeredoCoreNodeCommand(model, RequiresStartedDevice, parent, category), m_model(model)
{
}

bool BCI::processNodeCommand(DeredoCore* core, Referrer, QJsonObject& result, QMap<QString, QString>& args)
{
    // nodeIndex parses the same "node" argument checkNode used, so the portal looked up matches
    // the engine passed in.
    describe(m_model, nodeIndex(args), core, result);
    return true;
}

QString BCI::getDescription() const
{
    return tr("Get all available control values, by default the 'meditation' and 'concentration' values");
}

QMap<QString, QString> BCI::getReturnsDescriptions() const
{
    return createArgs({
        {QStringLiteral("meditation"), tr("Percent of 'meditation'")},
        {QStringLiteral("concentration"), tr("Percent of 'concentration'")},
    });
}

void BCI::describe(const TalvimarkModelAccess* model, int index, const DeredoCore* core, QJsonObject& result)
{
    const Portal* portal = model->portal(index);
    // When no portal exists for that index, mental_state is -1.
    result[QStringLiteral("mental_state")] = portal ? portal->status().lastState : -1;
    // The scores are whole percentages already; -1 stays -1.
    result[QStringLiteral("meditation")] = int(core->getLastMetaIndexResult(DeredoCore::Meditation).smoothed);
    result[QStringLiteral("concentration")] =
        int(core->getLastMetaIndexResult(DeredoCore::Concentration).smoothed);
    const QMap<QString, double> values = core->getCustomAlgorithmValues();
    // Only algorithms marked visible to control are reported, each under its own name. An
    // algorithm with no computed value is reported as 0.0.
    for (const CustomBCIAlgorithm* algorithm : core->getCustomAlgoritms()) {
        if (algorithm->visibleToControl())
            result[algorithm->name()] = values.value(algorithm->name(), 0.0);
    }
}
