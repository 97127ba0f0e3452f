/*
 * readData gives BaseDataCommand the channel-wise vectors that the engine's getRawData returns.
 * The shape of the answer is left to the base class.
 */
#include "rawdata.h"

#include "api/talvimarkmodelaccess.h"
#include "core/deredocore.h"

RawData::RawData(TalvimarkModelAccess* model, QObject* parent, HTWSCommandCategory* category)
    : BaseDataCommand(model, parent, category)
{
}

QVector<QVector<float>> RawData::readData(DeredoCore* core)
{
    return core->getRawData();
}

QString RawData::getDescription() const
{
    return tr("Get channel-wise unfiltered device samples (not more than 'StorageTime' ago) (if the device "
              "is on and 'DataGrabMode' is enabled)");
}
