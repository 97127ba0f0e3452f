/*
 * Takes the unfiltered device samples through grabOriginalData and identifies them to the base
 * grab command as SinceCursor::Raw. It differs from GrabFilteredData only in these two calls and
 * its description.
 */
#include "grabrawdata.h"

#include "api/push/sincecursor.h"
#include "api/talvimarkmodelaccess.h"
#include "core/deredocore.h"

GrabRawData::GrabRawData(TalvimarkModelAccess* model, QObject* parent, HTWSCommandCategory* category)
    : BaseGrabDataCommand(model, parent, category)
{
}

QVector<QVector<float>> GrabRawData::readData(DeredoCore* core)
{
    return core->grabOriginalData();
}

QString GrabRawData::getDescription() const
{
    return tr("Grab (clear queue) channel-wise unfiltered device samples (not more than 'StorageTime' ago) "
              "(if the device is on)");
}

int GrabRawData::cursorSource() const
{
    return SinceCursor::Raw;
}
