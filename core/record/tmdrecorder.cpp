#include "core/record/tmdrecorder.h"

#include "files/numerictablecsv.h"
#include "files/tmdwriter.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>

TmdRecorder::TmdRecorder(const QString& path, const QStringList& channels, const QStringList& customNames)
    : m_path(path), m_channels(channels), m_customNames(customNames), m_writer(new TMDWriter), m_file(path)
{
    m_writer->init(channels, customNames, true);
    const NumericTableCSV* table = m_writer->table();
    if (!table)
        return;
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qDebug() << "TmdRecorder: cannot open" << path << m_file.errorString();
        return;
    }
    const QByteArray sep = table->separator().toUtf8();
    QByteArray header;
    for (const QString& h : table->headers())
        header += h.toUtf8() + sep;
    header += '\n';
    if (m_file.write(header) != header.size() || !m_file.flush()) {
        qDebug() << "TmdRecorder: cannot write" << path << m_file.errorString();
        m_file.close();
    }
}

TmdRecorder::~TmdRecorder() = default;

bool TmdRecorder::isValid() const
{
    return m_writer->table() != nullptr;
}

int TmdRecorder::rowCount() const
{
    return m_writer->count();
}

void TmdRecorder::addFrame(const RecordBlock& b)
{
    if (!isValid())
        return;
    const int row = m_writer->count();
    m_writer->setValue(row, QStringLiteral("timestamp"), b.time);
    double amplitudeSum = 0.0;
    int amplitudes = 0;
    for (int c = 0; c < m_channels.size(); ++c) {
        const QString& name = m_channels.at(c);
        const StandartRhythmSample r = b.rhythms.value(c);
        m_writer->setValue(row, QLatin1String("alpha_") + name, r.alpha);
        m_writer->setValue(row, QLatin1String("beta_") + name, r.beta);
        m_writer->setValue(row, QLatin1String("gamma_") + name, r.gamma);
        m_writer->setValue(row, QLatin1String("delta_") + name, r.delta);
        m_writer->setValue(row, QLatin1String("theta_") + name, r.theta);
        m_writer->setValue(row, QLatin1String("spectrum_power_") + name, r.amplitude);
        m_writer->setValue(row, QLatin1String("Q_") + name, b.quality.value(c));
        if (c < b.rhythms.size()) {
            amplitudeSum += double(r.amplitude);
            ++amplitudes;
        }
    }
    m_writer->setValue(row, QStringLiteral("spectrum_power"),
                       amplitudes > 0 ? amplitudeSum / amplitudes : 0.0);
    if (b.meditationPresent) {
        m_writer->setValue(row, QStringLiteral("meditation"), b.meditation.smoothed);
        m_writer->setValue(row, QStringLiteral("meditation_thr_min"), b.meditation.low);
        m_writer->setValue(row, QStringLiteral("meditation_thr_max"), b.meditation.top);
    }
    if (b.concentrationPresent) {
        m_writer->setValue(row, QStringLiteral("concentration"), b.concentration.smoothed);
        m_writer->setValue(row, QStringLiteral("concentration_thr_min"), b.concentration.low);
        m_writer->setValue(row, QStringLiteral("concentration_thr_max"), b.concentration.top);
    }
    for (const QString& name : qAsConst(m_customNames))
        m_writer->setValue(row, name, b.customValues.value(name));
    appendRow(row);
}

void TmdRecorder::appendRow(int row)
{
    if (!m_file.isOpen())
        return;
    const NumericTableCSV* table = m_writer->table();
    const QByteArray sep = table->separator().toUtf8();
    m_line.clear();
    const int columns = table->headerCount();
    for (int c = 0; c < columns; ++c)
        m_line += NumericTableCSV::formatCell(table->valueAt(row, c), table->cellFormat(c)) + sep;
    m_line += '\n';
    if (m_file.write(m_line) != m_line.size() || !m_file.flush()) {
        // The table still holds the row; the save at the end writes it.
        qDebug() << "TmdRecorder: cannot append to" << m_path << m_file.errorString();
        m_file.close();
    }
}

bool TmdRecorder::finish()
{
    m_file.close();
    if (m_writer->count() == 0)
        return false;
    return m_writer->save(m_path, true);
}
