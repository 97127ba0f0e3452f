#pragma once

#include <Eigen/Dense>

#include <QVector>

// Cuts a stream of channel-wise blocks into overlapping windows: one window of window samples
// every step samples, once the first window is full. The stream position of each window's first
// sample is counted from the last reset(). Storage is a ring sized by configure(); appending
// allocates nothing.
class WindowBuffer
{
public:
    void configure(int channels, int windowSamples, int stepSamples);
    // Forgets the buffered samples (a new state, a gap): the next window starts afresh, but the
    // stream position keeps counting unless restart is true.
    void reset(bool restart = true);

    int channels() const { return int(m_ring.rows()); }
    int windowSamples() const { return int(m_ring.cols()); }
    int stepSamples() const { return m_step; }
    qint64 position() const { return m_position; }

    // Calls onWindow(window, start) for each window completed by the block; window is
    // channels x windowSamples, oldest sample first. Blocks with another channel count are
    // ignored (returns false).
    template <typename T, typename F> bool append(const QVector<QVector<T>>& block, F&& onWindow)
    {
        if (block.size() != m_ring.rows() || m_ring.cols() == 0)
            return false;
        const int n = block.isEmpty() ? 0 : block.first().size();
        for (const QVector<T>& channel : block)
            if (channel.size() != n)
                return false;
        for (int i = 0; i < n; ++i) {
            for (int c = 0; c < block.size(); ++c)
                m_ring(c, m_head) = double(block[c][i]);
            m_head = (m_head + 1) % int(m_ring.cols());
            ++m_position;
            if (m_filled < m_ring.cols())
                ++m_filled;
            ++m_sinceLast;
            if (m_filled == m_ring.cols() && (m_first || m_sinceLast >= m_step)) {
                m_first = false;
                m_sinceLast = 0;
                const int w = int(m_ring.cols());
                m_window.leftCols(w - m_head) = m_ring.rightCols(w - m_head);
                m_window.rightCols(m_head) = m_ring.leftCols(m_head);
                onWindow(static_cast<const Eigen::MatrixXd&>(m_window), m_position - w);
            }
        }
        return true;
    }

private:
    Eigen::MatrixXd m_ring;
    Eigen::MatrixXd m_window;
    int m_step = 1;
    int m_head = 0;
    int m_filled = 0;
    int m_sinceLast = 0;
    bool m_first = true;
    qint64 m_position = 0;
};
