#pragma once

#include <QThread>
#include <QVector>

// A source of recorded samples cut into equal stacks and handed out one at a time, for the
// mental-state training pipeline (which does not read the live engine).
//
// Stack k holds samples [floor(k step rate), floor((k + 1) step rate)) of every channel, so the
// stacks tile the data without gaps even when a stack is not a whole number of samples. A stack
// that would reach the end of the data is not sent: the source emits endOfData() instead and
// rewinds. The label of a stack is the state label most of its samples carry (0 for unlabelled
// data).
//
// A QThread by heritage, but it works in the thread that owns it (and its timer); its signals
// are meant to be connected queued.
class DataSource : public QThread
{
    Q_OBJECT
public:
    enum StackKind { Labelled = 1, Unlabelled = 2 };

    DataSource(int samplingRate, double stepSeconds, QObject* parent = nullptr);
    ~DataSource() override;

    // Rewinds to the first stack, when data is loaded and a stack holds at least one sample.
    virtual void startSending(bool paced);

    bool isLoaded() const { return m_loaded; }
    int samplingRate() const { return m_samplingRate; }
    double step() const { return m_step; }
    int position() const { return m_position; }
    int stackKind() const { return m_stackKind; }
    int channelCount() const { return m_data.size(); }
    int sampleCount() const { return m_data.isEmpty() ? 0 : m_data.first().size(); }
    const QVector<QVector<double>>& data() const { return m_data; }
    const QVector<float>& labels() const { return m_labels; }
    // Whether the rate and step give stacks of at least one sample.
    bool hasUsableStep() const;

signals:
    void receivedNewStack(QVector<QVector<double>> stack, int label);
    void endOfData();

public slots:
    // Emits the next stack, or endOfData() (and rewinds) when it would reach the end.
    virtual void Send();

protected:
    // Appends one file's channels (all of one length), each sample labelled with label.
    void appendLabelled(const QVector<QVector<double>>& channels, float label);
    virtual void stopTimer() {}
    // First sample of stack k.
    qint64 stackStart(qint64 k) const;

    QVector<QVector<double>> m_stack;
    QVector<float> m_labels;
    int m_stackKind = Unlabelled;
    double m_step;
    int m_samplingRate;
    QVector<QVector<double>> m_data;
    int m_position = 0;
    bool m_loaded = false;

private:
    int stackLabel(int from, int to) const;
};
