/*
 * Sets the low-pass filter through BaseSetFilterCommand with DeredoCore::LPF. applyFilterValue
 * stores only its first argument, lpf, and only when settings exist.
 */
#include "setlpf.h"

#include "api/talvimarkmodelaccess.h"
#include "core/deredocore.h"
#include "infra/settings/talvimarksettings.h"

SetLPF::SetLPF(TalvimarkModelAccess* model, QObject* parent, HTWSCommandCategory* category)
    : BaseSetFilterCommand(DeredoCore::LPF, model, parent, category)
{
}

void SetLPF::applyFilterValue(float lpf, float, float, float)
{
    if (TalvimarkSettings* settings = model()->settings())
        settings->setLPF(lpf);
}

QString SetLPF::getDescription() const
{
    return tr("Low-pass filter");
}
