#pragma once

#include "core/sources/datasource.h"

#include <QString>
#include <QStringList>

class NTimer;

// Replays recorded training files named after the mental state they hold: a file whose base
// name (before the first dot, without its folder) is an integer, such as 3.edf, carries label 3.
//
// Mode 0 reads EDF/BDF files through EDFReader (microvolts with the recorded sign); mode 1 reads
// text files with one sample per line and one column per channel, the numbers separated by tabs
// or spaces. A file that cannot be read, whose channel count differs from the files loaded
// before it, or (EDF) whose rate is not the source's rate, is skipped with a debug line: mixing
// it in would hand the training wrong samples.
class OfflineDataSource : public DataSource
{
    Q_OBJECT
public:
    enum Mode { EdfFiles = 0, TextFiles = 1 };

    struct AcceptedFile
    {
        QString path;
        int label = 0;
        bool flag = false; // stored as given to loadFiles()
    };

    OfflineDataSource(int samplingRate, double stepSeconds, int mode, QObject* parent = nullptr);
    ~OfflineDataSource() override;

    // Appends every acceptable file, in order. False when none was accepted.
    bool loadFiles(const QStringList& files, bool flag);
    QList<AcceptedFile> acceptedFiles() const { return m_files; }
    int mode() const { return m_mode; }

    // Rewinds and starts the timer: one stack per step when paced, one per millisecond
    // otherwise. Nothing happens without data or with stacks of less than one sample.
    void startSending(bool paced) override;
    void stopSending();
    bool isSending() const;
    int timerInterval() const;

    // The integer label of a file name, or false when the name is not an integer.
    static bool labelOfFile(const QString& path, int* label);

protected:
    void stopTimer() override;

private:
    bool readEdf(const QString& path, QVector<QVector<double>>& channels, QString* error) const;
    bool readText(const QString& path, QVector<QVector<double>>& channels, QString* error) const;

    int m_mode;
    NTimer* m_timer;
    QList<AcceptedFile> m_files;
};
