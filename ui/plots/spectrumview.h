#pragma once

#include "ui/plots/plotwidget.h"

#include <QStringList>
#include <QVector>

#include <vector>

// Amplitude spectra, one small panel per channel, with the standard rhythm bands shaded in
// their colours. Frequencies run from 0 to the visible range (Hz), amplitudes from 0 to a fixed
// ceiling (µV) or, with auto amplitude, to the largest value shown.
class SpectrumView : public PlotWidget
{
    Q_OBJECT
public:
    explicit SpectrumView(QWidget* parent = nullptr);

    void setChannels(const QStringList& names);
    void setFrequencyRange(double hz);
    void setAmplitude(double microvolts);
    void setAutoAmplitude(bool on);
    double amplitude() const { return m_amplitude; }
    QRect panelRect(int channel) const;
    // x of a frequency and y of an amplitude inside a channel's panel.
    QPointF pointAt(int channel, double hz, double microvolts) const;

public slots:
    // Spectrum per channel (channel order as setChannels), bin k at k × binHz Hz.
    void setSpectra(const QVector<QVector<float>>& spectra, double binHz);

protected:
    void drawBackground(QPainter& painter, const QRect& plot) override;
    void drawContent(QPainter& painter, const QRect& plot) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int columns() const;
    QStringList m_channels;
    QVector<QVector<float>> m_spectra;
    double m_binHz = 0;
    double m_rangeHz = 60.0;
    double m_amplitude = 50.0;
    bool m_autoAmplitude = false;
    std::vector<QPointF> m_points;
};
