/*
 * Takes the filtered samples through grabFilteredData for the base grab command and names the
 * filtered cursor source.
 */
#include "grabfiltereddata.h"

#include "api/push/sincecursor.h"
#include "api/talvimarkmodelaccess.h"
#include "core/deredocore.h"

GrabFilteredData::GrabFilteredData(TalvimarkModelAccess* model, QObject* parent,
                                   HTWSCommandCategory* category)
    : BaseGrabDataCommand(model, parent, category)
{
}

QVector<QVector<float>> GrabFilteredData::readData(DeredoCore* core)
{
    return core->grabFilteredData();
}

QString GrabFilteredData::getDescription() const
{
    return tr("Grab (clear queue) channel-wise filtered samples (not more than 'StorageTime' ago) (if the "
              "device is on and 'DataGrabMode' is enabled)");
}

// Identifies this stream to the base as SinceCursor::Filtered; GrabRawData returns
// SinceCursor::Raw instead.
int GrabFilteredData::cursorSource() const
{
    return SinceCursor::Filtered;
}
