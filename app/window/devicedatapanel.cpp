/*
 * Builds one tabbed set of data views for a single engine and routes the engine's results into
 * them. Tabs are added through addTab(), which keeps the untranslated titles in the same order so
 * showTab() can select by name. onDeviceStarted() sets the views up from the current montage,
 * clears the histories and starts a one-second link poll. onResult() turns each result into
 * quality values, averaged rhythm shares, gauge values and custom values. The spectrum is pulled
 * from the engine only while its view is shown. The engine and settings are held through QPointer,
 * so each null check covers both a missing and a destroyed object.
 */
#include "app/window/devicedatapanel.h"

#include "core/deredocore.h"
#include "infra/settings/talvimarksettings.h"
#include "ui/mentalstate/mentalstatepanel.h"
#include "ui/plots/channelstatusview.h"
#include "ui/plots/customvaluesview.h"
#include "ui/plots/gaugeview.h"
#include "ui/plots/linkstatsview.h"
#include "ui/plots/rhythmbarsview.h"
#include "ui/plots/rhythmhistoryview.h"
#include "ui/plots/spectrumview.h"
#include "ui/trace/signalviewerwidget.h"

#include <QLabel>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>
#include <limits>

namespace {
// A rhythm power in percent of the spectrum as a fraction, or -1 when the frame has none.
double fraction(float percent)
{
    // A negative or non-finite percent gives -1, which marks no value. For example, 25.0 gives
    // 0.25 and -3.0 gives -1.
    return percent >= 0.0f && std::isfinite(percent) ? double(percent) / 100.0 : -1.0;
}

double indexValue(bool present, const RhythmNormSample& sample)
{
    // The gauge gets NaN when the index is absent or its smoothed value is negative.
    return present && sample.smoothed >= 0.0f ? double(sample.smoothed)
                                              : std::numeric_limits<double>::quiet_NaN();
}
} // namespace

DeviceDataPanel::DeviceDataPanel(DeredoCore* engine, TalvimarkSettings* settings, Portal* portal,
                                 QWidget* parent)
    : QWidget(parent), m_engine(engine), m_settings(settings), m_tabs(new QTabWidget(this)),
      m_signals(new SignalViewerWidget(settings, this)), m_status(new ChannelStatusView(this)),
      m_link(new LinkStatsView(this)), m_spectrum(new SpectrumView(this)),
      m_rhythmBars(new RhythmBarsView(this)), m_rhythmHistory(new RhythmHistoryView(300, this)),
      m_meditation(new GaugeView(tr("Meditation"), QColor(0x2E, 0x7D, 0xBA), 300, this)),
      m_concentration(new GaugeView(tr("Concentration"), QColor(0xD9, 0x7A, 0x1F), 300, this)),
      m_mentalStates(new QWidget(this)), m_custom(new CustomValuesView(this)), m_linkTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("deviceDataPanel"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tabs);

    // QT_TR_NOOP only marks the title for translation; addTab() translates it for display and
    // stores the raw text.
    addTab(m_signals, QT_TR_NOOP("Signals"));
    auto* quality = new QWidget(this);
    auto* qualityLayout = new QVBoxLayout(quality);
    m_status->setTitle(tr("Signal quality"));
    m_link->setTitle(tr("Link"));
    // Quality and link share the tab with stretch factors 2 and 1, so quality gets two thirds of
    // the height.
    qualityLayout->addWidget(m_status, 2);
    qualityLayout->addWidget(m_link, 1);
    addTab(quality, QT_TR_NOOP("Signal quality"));
    m_spectrum->setTitle(tr("Spectrum"));
    addTab(m_spectrum, QT_TR_NOOP("Spectrum"));
    auto* rhythms = new QWidget(this);
    auto* rhythmsLayout = new QVBoxLayout(rhythms);
    m_rhythmBars->setTitle(tr("Rhythms"));
    m_rhythmHistory->setTitle(tr("Rhythms over time"));
    rhythmsLayout->addWidget(m_rhythmBars, 1);
    rhythmsLayout->addWidget(m_rhythmHistory, 1);
    addTab(rhythms, QT_TR_NOOP("Rhythms"));
    addTab(m_meditation, QT_TR_NOOP("Meditation"));
    addTab(m_concentration, QT_TR_NOOP("Concentration"));
    auto* mentalLayout = new QVBoxLayout(m_mentalStates);
    // Without a portal the tab holds a label, and m_mentalStatePanel stays null.
    if (portal) {
        m_mentalStatePanel = new MentalStatePanel(portal, m_mentalStates);
        mentalLayout->addWidget(m_mentalStatePanel);
    } else {
        auto* none = new QLabel(tr("No mental-state controller for this device"), m_mentalStates);
        none->setAlignment(Qt::AlignCenter);
        mentalLayout->addWidget(none);
    }
    addTab(m_mentalStates, QT_TR_NOOP("Mental states"));
    m_custom->setTitle(tr("Custom"));
    addTab(m_custom, QT_TR_NOOP("Custom"));

    // The spectra are fetched only while their view is shown; show the last one at once.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this] {
        // Switching to the spectrum tab shows the engine's last spectrum at once instead of
        // waiting for the next frame. onResult() skips the spectrum while it is hidden.
        if (m_engine && m_tabs->currentWidget() == m_spectrum)
            m_spectrum->setSpectra(m_engine->getLastSpectrum(), m_engine->getSpectrumFrequencyStep());
    });
    applySpectrumSettings();
    if (m_settings) {
        // Any of the three settings signals re-applies all three settings.
        for (auto signal : {&TalvimarkSettings::changedSpectrumVisualAmplitude,
                            &TalvimarkSettings::changedSpectrumVisualRange})
            connect(m_settings, signal, this, [this] { applySpectrumSettings(); });
        connect(m_settings, &TalvimarkSettings::changedSpectrumVisualAutoAmplitude, this,
                [this] { applySpectrumSettings(); });
    }

    // The link figures are read once a second; they change slowly and a copy takes the lock.
    m_linkTimer->setInterval(1000);
    // The timer only starts in onDeviceStarted(), so there is no polling until a device runs.
    connect(m_linkTimer, &QTimer::timeout, this, &DeviceDataPanel::pollLinkStatistics);

    if (m_engine) {
        DeredoCore* e = m_engine;
        connect(e, &DeredoCore::newDataByChannel, m_signals, &SignalViewerWidget::addData);
        connect(e, &DeredoCore::deviceStarted, this, &DeviceDataPanel::onDeviceStarted);
        // A montage change goes through the same path as a start: channels are reset, histories
        // cleared and the poll restarted.
        connect(e, &DeredoCore::montageChanged, this, &DeviceDataPanel::onDeviceStarted);
        connect(e, &DeredoCore::deviceStopped, this, &DeviceDataPanel::onDeviceStopped);
        connect(e, &DeredoCore::newAnnotation, m_signals,
                [this](const QString& text) { m_signals->addAnnotation(text); });
        connect(e, &DeredoCore::channelVisualScaleChanged, m_signals, &SignalViewerWidget::setChannelScale);
        connect(e, &DeredoCore::deviceBatteryLevelUpdated, m_status, &ChannelStatusView::setBattery);
        connect(e, &DeredoCore::newDeredoDataResult, this, &DeviceDataPanel::onResult);
        // A panel built after the device started would miss deviceStarted, so it is set up here.
        if (e->isDeviceStarted())
            onDeviceStarted();
    }
}

DeredoCore* DeviceDataPanel::engine() const
{
    return m_engine;
}

QWidget* DeviceDataPanel::addTab(QWidget* content, const char* title)
{
    // Both lists are appended together and no tab is ever removed, so a title's index in
    // m_tabTitles is also its tab index.
    m_tabs->addTab(content, tr(title));
    m_tabTitles << QString::fromLatin1(title);
    return content;
}

bool DeviceDataPanel::showTab(const QString& title)
{
    // The match is exact and case-sensitive on the untranslated title. For example, "Spectrum"
    // selects index 2, and a translated title gives false.
    const int index = int(m_tabTitles.indexOf(title));
    if (index < 0)
        return false;
    m_tabs->setCurrentIndex(index);
    return true;
}

void DeviceDataPanel::onKeyPressed(Qt::Key key, bool ctrl, bool alt, bool& decline)
{
    // Keys reach the trace only while it is visible, which means its tab is current and the panel
    // is shown.
    if (m_signals->isVisible())
        m_signals->onKeyPressed(key, ctrl, alt, decline);
}

void DeviceDataPanel::applySpectrumSettings()
{
    if (!m_settings)
        return;
    m_spectrum->setFrequencyRange(m_settings->getSpectrumVisualRange());
    m_spectrum->setAmplitude(m_settings->getSpectrumVisualAmplitude());
    m_spectrum->setAutoAmplitude(m_settings->getSpectrumVisualAutoAmplitude());
}

void DeviceDataPanel::onDeviceStarted()
{
    if (!m_engine)
        return;
    const QStringList names = m_engine->getCurrentMontageChannelNames();
    m_signals->setSamplingRate(m_engine->getCurrentDeviceFrequency());
    m_signals->setChannels(names);
    m_status->setChannels(names);
    m_spectrum->setChannels(names);
    m_status->setBattery(m_engine->getCurrentDevice().battery);
    // Custom algorithms are named from the map's keys in key order, each with an empty colour. The
    // values themselves are ignored here and arrive later through onResult().
    QStringList algorithmNames;
    QStringList colours;
    const QMap<QString, double> values = m_engine->getCustomAlgorithmValues();
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        algorithmNames << it.key();
        colours << QString();
    }
    m_custom->setAlgorithms(algorithmNames, colours);
    // A new device or montage starts the history and gauge plots afresh.
    m_rhythmHistory->clear();
    m_meditation->clear();
    m_concentration->clear();
    m_linkTimer->start();
    // One poll now, so the link figures appear without waiting a second.
    pollLinkStatistics();
}

void DeviceDataPanel::onDeviceStopped()
{
    m_linkTimer->stop();
    m_status->setBattery(-1);
}

void DeviceDataPanel::onResult(const DeredoDataResult& result)
{
    // An empty quality list leaves the last values on screen. The buffer is reused, so a stable
    // channel count allocates nothing.
    if (!result.signalQuality.isEmpty()) {
        m_quality.resize(result.signalQuality.size());
        for (int i = 0; i < result.signalQuality.size(); ++i)
            m_quality[i] = double(result.signalQuality.at(i));
        m_status->setQuality(m_quality);
    }
    if (!result.newSpectrum)
        return;
    // A new spectrum frame: the rhythm shares averaged over the channels that have them.
    m_shares.fill(0.0, 5);
    int counted = 0;
    for (const StandartRhythmSample& sample : result.rhythms) {
        const double parts[5] = {fraction(sample.alpha), fraction(sample.beta), fraction(sample.gamma),
                                 fraction(sample.delta), fraction(sample.theta)};
        // A channel with no alpha value is left out of the average, and any other missing share
        // counts as 0. For example, channels (alpha 40, beta 20) and (alpha 60, beta missing) give
        // alpha 0.5 and beta 0.1.
        if (parts[0] < 0.0)
            continue;
        for (int k = 0; k < 5; ++k)
            m_shares[k] += qMax(0.0, parts[k]);
        ++counted;
    }
    // If no channel had rhythms, the bars and history keep the previous frame.
    if (counted > 0) {
        for (double& share : m_shares)
            share /= counted;
        m_rhythmBars->setShares(m_shares);
        m_rhythmHistory->appendShares(m_shares);
    }
    // Gauges update once per spectrum frame and get NaN when the result has no index.
    m_meditation->setValue(indexValue(result.meditationPresent, result.meditation));
    m_concentration->setValue(indexValue(result.concentrationPresent, result.concentration));
    if (!result.customValues.isEmpty())
        m_custom->setValues(result.customValues);
    // A hidden spectrum is not fetched; the tab-change handler catches up when it is shown.
    if (m_engine && m_spectrum->isVisible())
        m_spectrum->setSpectra(m_engine->getLastSpectrum(), m_engine->getSpectrumFrequencyStep());
}

void DeviceDataPanel::pollLinkStatistics()
{
    if (!m_engine)
        return;
    const LinkStatistics stats = m_engine->linkStatistics();
    // The measured rate is passed with the device's nominal frequency for comparison.
    m_link->setRate(stats.measuredRate, m_engine->getCurrentDeviceFrequency());
    m_link->setPackets(stats.blocksReceived, stats.packetsLost);
}
