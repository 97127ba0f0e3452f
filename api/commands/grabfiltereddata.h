#pragma once

#include "basegrabdatacommand.h"

class TalvimarkModelAccess;

// Takes the filtered samples collected in grab mode since the last grab.
class GrabFilteredData : public BaseGrabDataCommand
{
    Q_OBJECT
public:
    GrabFilteredData(TalvimarkModelAccess* model, QObject* parent = nullptr,
                     HTWSCommandCategory* category = nullptr);

    QVector<QVector<float>> readData(DeredoCore* core) override;
    int cursorSource() const override;
    QString getDescription() const override;
};
