/*
 * Reports one node's recognition status by taking a single Status from the node's Portal and
 * copying its fields into the answer. Training errors, training stage and percent, and validation
 * rates are added only when present. Clients must therefore treat those keys as optional, as the
 * returns descriptions mark them.
 */
#include "mentalstatestatus.h"

#include "api/talvimarkmodelaccess.h"
#include "core/recognition/portal.h"

#include <QJsonArray>

MentalStateStatus::MentalStateStatus(TalvimarkModelAccess* model, QObject* parent)
    : ControlNodeCommand(model, RequiresStartedDevice, parent)
{
}

bool MentalStateStatus::processNodeCommand(DeredoCore*, Referrer, QJsonObject& result,
                                           QMap<QString, QString>& args)
{
    const Portal* portal = model()->portal(nodeIndex(args));
    // A node without a portal fails without writing an error text.
    if (!portal)
        return false;
    const Portal::Status status = portal->status(); // one consistent copy
    result[QStringLiteral("recognitionState")] = Portal::stateName(status.state);
    result[QStringLiteral("isRecognizing")] = status.isRecognizing;
    result[QStringLiteral("canBeTrained")] = status.canBeTrained;
    result[QStringLiteral("maxStates")] = status.maxStates;
    QJsonArray recorded;
    // recordedStates becomes a JSON array of booleans, in the order the Status holds them.
    for (const bool state : status.recordedStates)
        recorded.append(state);
    result[QStringLiteral("recordedStates")] = recorded;
    result[QStringLiteral("lastState")] = status.lastState;
    if (!status.trainingErrors.isEmpty())
        result[QStringLiteral("trainingError")] = QJsonArray::fromStringList(status.trainingErrors);
    // Stage and percent are written only while training runs, so their absence means no running
    // training rather than zero progress.
    if (status.isTraining) {
        result[QStringLiteral("trainingStage")] = status.stage;
        result[QStringLiteral("trainingPercent")] = status.percent;
    }
    if (!status.rates.isEmpty())
        result[QStringLiteral("validationRates")] = QJsonObject::fromVariantMap(status.rates);
    return true;
}

QString MentalStateStatus::getDescription() const
{
    return tr("Mental state recognition status");
}

QMap<QString, QString> MentalStateStatus::getReturnsDescriptions() const
{
    return createArgs(
        {{QStringLiteral("recognitionState"), tr("Current recongition mode state")},
         {QStringLiteral("isRecognizing"), tr("Is recognition on")},
         {QStringLiteral("canBeTrained"), tr("Is recorded data sufficient to begin training")},
         {QStringLiteral("maxStates"), tr("Amount of available states to be used")},
         {QStringLiteral("recordedStates"), tr("Current available mental state records")},
         {QStringLiteral("lastState"), tr("Last recognized state")},
         {QStringLiteral("trainingError"), tr("[Optional] A list of pretraining and training errors")},
         {QStringLiteral("trainingStage"), tr("[Optional] The stage of a running training")},
         {QStringLiteral("trainingPercent"), tr("[Optional] The progress of a running training, 0-100")},
         {QStringLiteral("validationRates"), tr("[Optional] The per-state rates of the last validation")}});
}
