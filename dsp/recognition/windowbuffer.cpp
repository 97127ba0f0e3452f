/*
 * Sizes the ring and its unrolled copy to channels x window samples, treating negative sizes as 0.
 * A step below 1 becomes 1.
 */
#include "dsp/recognition/windowbuffer.h"

#include <algorithm>

void WindowBuffer::configure(int channels, int windowSamples, int stepSamples)
{
    m_ring.setZero(std::max(channels, 0), std::max(windowSamples, 0));
    m_window.setZero(m_ring.rows(), m_ring.cols());
    m_step = std::max(stepSamples, 1);
    // Configuring restarts the stream position along with the window state.
    reset(true);
}

void WindowBuffer::reset(bool restart)
{
    m_head = 0;
    m_filled = 0;
    m_sinceLast = 0;
    m_first = true;
    if (restart)
        m_position = 0;
}
