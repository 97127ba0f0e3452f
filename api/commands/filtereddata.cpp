/*
 * Supplies BaseDataCommand with the engine's filtered samples through getFilteredData, the plain
 * read, as opposed to GrabFilteredData's grabFilteredData.
 */
#include "filtereddata.h"

#include "api/talvimarkmodelaccess.h"
#include "core/deredocore.h"

FilteredData::FilteredData(TalvimarkModelAccess* model, QObject* parent, HTWSCommandCategory* category)
    : BaseDataCommand(model, parent, category)
{
}

QVector<QVector<float>> FilteredData::readData(DeredoCore* core)
{
    return core->getFilteredData();
}

QString FilteredData::getDescription() const
{
    return tr("Get channel-wise filtered samples (not more than 'StorageTime' ago) (if the device is on)");
}
