// Recording of the engine. Until the record session is wired in, no record can start.
#include "core/deredocore.h"

void DeredoCore::startRecord(QString path, bool allowRaw)
{
    Q_UNUSED(path)
    Q_UNUSED(allowRaw)
    stopRecord();
}

QStringList DeredoCore::stopRecord()
{
    return {};
}

bool DeredoCore::pauseRecord()
{
    return false;
}

bool DeredoCore::continueRecord(QString reason)
{
    Q_UNUSED(reason)
    return false;
}

float DeredoCore::currentRecordDuration() const
{
    return 0.0f;
}

QString DeredoCore::lastRecordFileName() const
{
    return QString();
}

void DeredoCore::setDataFolder(QString folder)
{
    Q_UNUSED(folder)
}

void DeredoCore::enableRecordRawEDF(bool) {}
void DeredoCore::enableRecordTDF(bool) {}
void DeredoCore::enableRecordTMD(bool) {}
void DeredoCore::enableRecordSpectrum(bool) {}

int DeredoCore::addAnnotation(QString text, int start, int duration)
{
    Q_UNUSED(text)
    Q_UNUSED(start)
    Q_UNUSED(duration)
    return -1;
}

bool DeredoCore::addFileToRecord(QString name, QByteArray data)
{
    Q_UNUSED(name)
    Q_UNUSED(data)
    return false;
}

bool DeredoCore::addLogItem(QVariant value, QString key, QDateTime time)
{
    Q_UNUSED(value)
    Q_UNUSED(key)
    Q_UNUSED(time)
    return false;
}

void DeredoCore::setIsRecording(bool on)
{
    m_recording = on;
    emit isRecordingChanged(on);
}

void DeredoCore::recordBlock(const DeredoDataResult& result)
{
    Q_UNUSED(result)
}

void DeredoCore::annotateSettingsChange() {}
