/*
 * Runs BCI::describe on every engine index from 0 to engineCount() - 1 and gathers the objects
 * under "results". Unlike BCI, it checks neither node arguments nor a started device.
 */
#include "bcis.h"

#include "bci.h"

#include "api/talvimarkmodelaccess.h"
#include "core/deredocore.h"

#include <QJsonArray>

BCIs::BCIs(TalvimarkModelAccess* model, QObject* parent, HTWSCommandCategory* category)
    : DataServerCommand(parent, category, model), m_model(model)
{
}

bool BCIs::processCommand(Referrer, QJsonObject& result, QMap<QString, QString>&)
{
    QJsonArray results;
    for (int i = 0; i < m_model->engineCount(); ++i) {
        const DeredoCore* core = m_model->engine(i);
        // Indexes without an engine are skipped, leaving no entry. With engines at 0 and 2 only,
        // "results" holds two objects, tagged with node 0 and node 2.
        if (!core)
            continue;
        // "node" is set first so each entry says which index it belongs to despite skipped gaps.
        QJsonObject values{{QStringLiteral("node"), i}};
        BCI::describe(m_model, i, core, values);
        results.append(values);
    }
    result[QStringLiteral("results")] = results;
    return true;
}

QString BCIs::getDescription() const
{
    return tr("Get all available control values, by default the 'meditation' and 'concentration' values for "
              "all nodes");
}

QMap<QString, QString> BCIs::getReturnsDescriptions() const
{
    return createArgs({
        {QStringLiteral("results"), tr("Array of BCI results for all nodes")},
    });
}
