/*
 * Registers ProcessResult with Qt's meta-type system so that newResults() can travel over queued
 * connections.
 */
#include "dsp/recognition/processor.h"

Processor::Processor(QObject* parent) : QObject(parent)
{
    qRegisterMetaType<ProcessResult>("ProcessResult");
}

Processor::~Processor() = default;
