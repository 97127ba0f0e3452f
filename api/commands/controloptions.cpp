/*
 * Answers a request for the controls a client can bind by building a JSON array of objects with
 * type and name, plus a colour for proportional ones. The two built-in proportional controls come
 * first. Then come the custom algorithms of engine 0 that are marked visible to control, and
 * finally one discrete control if portal 0 exists. Arguments and referrer are ignored, and the
 * command always succeeds.
 */
#include "controloptions.h"

#include "api/talvimarkmodelaccess.h"
#include "core/deredocore.h"
#include "dsp/analysis/custombcialgorithm.h"

#include <QJsonArray>

ControlOptions::ControlOptions(TalvimarkModelAccess* model, QObject* parent, HTWSCommandCategory* category)
    : DataServerCommand(parent, category, model), m_model(model)
{
}

bool ControlOptions::processCommand(Referrer, QJsonObject& result, QMap<QString, QString>&)
{
    QJsonArray controls;
    // Proportional entries carry a colour; the discrete entry appended below has only a type and a
    // name.
    const auto proportional = [&controls](const QString& name, const QString& color) {
        controls.append(QJsonObject{{QStringLiteral("type"), QStringLiteral("proportional")},
                                    {QStringLiteral("name"), name},
                                    {QStringLiteral("color"), color}});
    };
    proportional(QStringLiteral("meditation"), QStringLiteral("#119944"));
    proportional(QStringLiteral("concentration"), QStringLiteral("#1e78c8"));
    // Without engine 0 the custom algorithms are skipped, leaving only meditation and
    // concentration.
    if (const DeredoCore* core = m_model->engine(0)) {
        for (const CustomBCIAlgorithm* algorithm : core->getCustomAlgoritms()) {
            if (algorithm->visibleToControl())
                proportional(algorithm->name(), algorithm->color());
        }
    }
    // The discrete entry depends only on portal 0 existing, not on engine 0.
    if (m_model->portal(0))
        controls.append(QJsonObject{{QStringLiteral("type"), QStringLiteral("discrete")},
                                    {QStringLiteral("name"), QStringLiteral("mental_state")}});
    result[QStringLiteral("controls")] = controls;
    return true;
}

QString ControlOptions::getDescription() const
{
    return tr("Provides information about all proportional and discrete controls available. These values can "
              "be fetched by the 'bci' command");
}

QMap<QString, QString> ControlOptions::getReturnsDescriptions() const
{
    return createArgs({
        {QStringLiteral("controls"),
         tr("An array of {\"name\":\"CONTROLNAME\", \"type\":\"proportional\"/\"discrete\"}")},
    });
}
