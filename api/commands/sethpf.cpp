/*
 * Sets the high-pass filter through BaseSetFilterCommand with DeredoCore::HPF. applyFilterValue
 * stores only its second argument, hpf, and only when settings exist.
 */
#include "sethpf.h"

#include "api/talvimarkmodelaccess.h"
#include "core/deredocore.h"
#include "infra/settings/talvimarksettings.h"

SetHPF::SetHPF(TalvimarkModelAccess* model, QObject* parent, HTWSCommandCategory* category)
    : BaseSetFilterCommand(DeredoCore::HPF, model, parent, category)
{
}

void SetHPF::applyFilterValue(float, float hpf, float, float)
{
    if (TalvimarkSettings* settings = model()->settings())
        settings->setHPF(hpf);
}

QString SetHPF::getDescription() const
{
    return tr("High-pass filter");
}
