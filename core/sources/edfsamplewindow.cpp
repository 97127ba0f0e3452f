/*
 * Serves an EDF/BDF file's samples as per-channel float vectors. load sizes the window from the
 * memory limit and reads the first part of the file with fill. copy answers any in-range request
 * from the window and calls fill to reread from the requested position whenever the request runs
 * outside it. The reader is kept only in piecewise mode; a file read whole is never refilled.
 */
#include "core/sources/edfsamplewindow.h"

#include "files/edfreader.h"

#include <algorithm>
#include <cstring>
#include <limits>

bool EdfSampleWindow::load(EDFReader* reader, qint64 memoryLimitBytes)
{
    clear();
    m_reader = reader;
    const int channels = reader ? reader->channelAmount() : 0;
    m_length = reader ? reader->lengthSamples() : 0;
    if (channels <= 0 || m_length <= 0) {
        m_error = QStringLiteral("no samples");
        return false;
    }
    const qint64 bytesPerSample = qint64(channels) * qint64(sizeof(float));
    // Example: 8 channels take 32 bytes per sample, so 1 GiB allows 33,554,432 samples; the max
    // keeps at least one.
    const qint64 limitSamples = std::max<qint64>(1, memoryLimitBytes / bytesPerSample);
    // A QVector holds at most INT_MAX elements; a longer file is read piecewise whatever the limit.
    const qint64 vectorLimit = std::numeric_limits<int>::max() / qint64(sizeof(float));
    m_piecewise = m_length > limitSamples || m_length > vectorLimit;
    if (m_piecewise) {
        const qint64 refill = qint64(double(reader->samplingRate()) * kRefillSeconds);
        // Example: 500 Hz gives a window of 5000 samples, clamped to [1, the smaller limit].
        m_window = int(std::clamp<qint64>(refill, 1, std::min(limitSamples, vectorLimit)));
    } else {
        m_window = int(m_length);
    }
    m_samples.resize(channels);
    for (QVector<float>& channel : m_samples)
        channel.resize(m_window);
    if (!fill(0)) {
        // clear leaves m_error, so errorString still tells why the load failed.
        clear();
        return false;
    }
    if (!m_piecewise)
        m_reader = nullptr; // everything is here; the caller may close the file
    return true;
}

void EdfSampleWindow::clear()
{
    m_reader = nullptr;
    m_samples = {};
    m_length = 0;
    m_start = 0;
    m_filled = 0;
    m_window = 0;
    m_piecewise = false;
}

bool EdfSampleWindow::fill(qint64 from)
{
    // At most one window, fewer at the end of the file; a start at or past m_length gives 0 and
    // fails.
    const int count = int(std::min<qint64>(m_window, m_length - from));
    QVector<float*> out(m_samples.size());
    for (int c = 0; c < m_samples.size(); ++c)
        out[c] = m_samples[c].data();
    m_start = from;
    // Reset before reading, so a failed read leaves no samples counted as valid.
    m_filled = 0;
    if (!m_reader || count <= 0 || m_reader->getBlockDataFloat(from, count, out.data()) != 0) {
        m_error = QStringLiteral("cannot read samples %1 to %2").arg(from).arg(from + count);
        return false;
    }
    m_filled = count;
    return true;
}

bool EdfSampleWindow::copy(qint64 from, int n, QVector<QVector<float>>& block, int offset)
{
    if (from < 0 || n < 0 || from + n > m_length)
        return false;
    while (n > 0) {
        // After a refill the window starts at from, so at is 0 and take is at least 1.
        if (from < m_start || from >= m_start + m_filled) {
            if (!fill(from))
                return false;
        }
        const int at = int(from - m_start);
        // Example: window [1000, 6000), request from 5500 for 1000 samples: 500 are taken, then a
        // refill at 6000 serves the rest. block must hold every channel and offset + n samples in
        // each.
        const int take = std::min(n, m_filled - at);
        for (int c = 0; c < m_samples.size(); ++c)
            std::memcpy(block[c].data() + offset, m_samples[c].constData() + at,
                        size_t(take) * sizeof(float));
        from += take;
        offset += take;
        n -= take;
    }
    return true;
}
