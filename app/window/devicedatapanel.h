#pragma once

#include "core/deredodataresult.h"

#include <QPointer>
#include <QVector>
#include <QWidget>

class ChannelStatusView;
class CustomValuesView;
class DeredoCore;
class GaugeView;
class LinkStatsView;
class MentalStatePanel;
class Portal;
class QLabel;
class QTabWidget;
class QTimer;
class RhythmBarsView;
class RhythmHistoryView;
class SignalViewerWidget;
class SpectrumView;
class TalvimarkSettings;

// The data views of one engine, one tab each: "Signals" (the trace), "Signal quality" (quality,
// battery and link statistics), "Spectrum", "Rhythms", "Meditation", "Concentration", "Mental
// states" and "Custom". It connects the engine's queued signals to the views; the views keep the
// values and coalesce their repaints, so a block costs a few copies, never a repaint of its own.
class DeviceDataPanel : public QWidget
{
    Q_OBJECT
public:
    // portal: the engine's mental-state controller (null: the "Mental states" tab says so).
    DeviceDataPanel(DeredoCore* engine, TalvimarkSettings* settings, Portal* portal = nullptr,
                    QWidget* parent = nullptr);

    DeredoCore* engine() const;
    QTabWidget* tabs() const { return m_tabs; }
    SignalViewerWidget* signalViewer() const { return m_signals; }
    SpectrumView* spectrumView() const { return m_spectrum; }
    RhythmBarsView* rhythmBars() const { return m_rhythmBars; }
    GaugeView* meditationGauge() const { return m_meditation; }
    GaugeView* concentrationGauge() const { return m_concentration; }
    ChannelStatusView* channelStatus() const { return m_status; }
    LinkStatsView* linkStats() const { return m_link; }
    CustomValuesView* customValues() const { return m_custom; }
    // The "Mental states" tab: the mental-state panel, null without a controller.
    MentalStatePanel* mentalStatePanel() const { return m_mentalStatePanel; }
    // Selects a tab by its (untranslated) title; false when there is none.
    bool showTab(const QString& title);

public slots:
    // The window's key signal, passed on to the trace view while it is shown.
    void onKeyPressed(Qt::Key key, bool ctrl, bool alt, bool& decline);

private slots:
    void onDeviceStarted();
    void onDeviceStopped();
    void onResult(const DeredoDataResult& result);
    void pollLinkStatistics();

private:
    void applySpectrumSettings();
    QWidget* addTab(QWidget* content, const char* title);

    QPointer<DeredoCore> m_engine;
    QPointer<TalvimarkSettings> m_settings;
    QTabWidget* m_tabs;
    SignalViewerWidget* m_signals;
    ChannelStatusView* m_status;
    LinkStatsView* m_link;
    SpectrumView* m_spectrum;
    RhythmBarsView* m_rhythmBars;
    RhythmHistoryView* m_rhythmHistory;
    GaugeView* m_meditation;
    GaugeView* m_concentration;
    QWidget* m_mentalStates;
    MentalStatePanel* m_mentalStatePanel = nullptr;
    CustomValuesView* m_custom;
    QTimer* m_linkTimer;
    QStringList m_tabTitles;
    // Reused per result, so that a result allocates nothing once the sizes are known.
    QVector<double> m_shares;
    QVector<double> m_quality;
};
