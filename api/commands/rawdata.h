#pragma once

#include "basedatacommand.h"

class TalvimarkModelAccess;

// The unfiltered samples of the storage time; the engine keeps them.
class RawData : public BaseDataCommand
{
    Q_OBJECT
public:
    RawData(TalvimarkModelAccess* model, QObject* parent = nullptr, HTWSCommandCategory* category = nullptr);

    QVector<QVector<float>> readData(DeredoCore* core) override;
    QString getDescription() const override;
};
