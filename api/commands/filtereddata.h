#pragma once

#include "basedatacommand.h"

class TalvimarkModelAccess;

// The filtered samples of the storage time; the engine keeps them.
class FilteredData : public BaseDataCommand
{
    Q_OBJECT
public:
    FilteredData(TalvimarkModelAccess* model, QObject* parent = nullptr,
                 HTWSCommandCategory* category = nullptr);

    QVector<QVector<float>> readData(DeredoCore* core) override;
    QString getDescription() const override;
};
