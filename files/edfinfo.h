#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

// Header summary of an EDF/BDF file, read without keeping the file open (EDFReader::fileInfo).
struct EDFInfo
{
    bool valid = false;
    QString path;
    QString error;  // why the file could not be read, when not valid
    QString format; // "EDF", "EDF+C", "EDF+D", "BDF", "BDF+C", "BDF+D"
    QDateTime startDateTime;
    int channelCount = 0;   // data signals at the common rate
    float samplingRate = 0; // Hz, of the first data signal
    double durationSeconds = 0;
    qint64 recordCount = 0;
    double recordDurationSeconds = 0;
    QStringList channelNames;
    QString patient;
    QString recording;
    int annotationCount = 0;
    QStringList warnings;
};
