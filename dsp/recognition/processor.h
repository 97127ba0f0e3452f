#pragma once

#include "dsp/recognition/processresult.h"

#include <QObject>

// The classifying stage of a recognition pipeline; it announces each result with newResults().
class Processor : public QObject
{
    Q_OBJECT
public:
    explicit Processor(QObject* parent = nullptr);
    ~Processor() override;

signals:
    void newResults(ProcessResult result);
};
