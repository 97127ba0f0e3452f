/*
 * Sets the band-stop filter through BaseSetFilterCommand with DeredoCore::BSF. applyFilterValue
 * stores only its third argument, bsf, and only when the model has settings.
 */
#include "setbsf.h"

#include "api/talvimarkmodelaccess.h"
#include "core/deredocore.h"
#include "infra/settings/talvimarksettings.h"

SetBSF::SetBSF(TalvimarkModelAccess* model, QObject* parent, HTWSCommandCategory* category)
    : BaseSetFilterCommand(DeredoCore::BSF, model, parent, category)
{
}

void SetBSF::applyFilterValue(float, float, float bsf, float)
{
    if (TalvimarkSettings* settings = model()->settings())
        settings->setBSF(bsf);
}

QString SetBSF::getDescription() const
{
    return tr("Band-stop filter");
}
