/*
 * Builds the device page: a left column of controls acting on one selected engine slot, and a grid
 * with one DeviceDataPanel per engine. Control actions are posted to the engine's thread as queued
 * calls, so the page never calls engine operations synchronously. Each engine's signals carry
 * their slot index, and only the current slot refreshes the found-device list and status text.
 * m_running tracks per slot whether a device runs, going by the order of the started and stopped
 * signals. The favourite countdown is shown by setFavoriteCountdown(), which is driven from
 * outside this page. The Favourite and Cancel buttons only emit signals.
 */
#include "app/window/pagedevice.h"

#include "app/window/devicedatapanel.h"
#include "app/window/recordlabelspanel.h"
#include "core/deredocore.h"
#include "infra/settings/talvimarksettings.h"
#include "infra/settings/virtualdevicessettings.h"
#include "ui/panels/generatorpanel.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
// Engine operations run in the engine's thread.
template <typename F> void post(DeredoCore* engine, F call)
{
    // A null engine drops the call. Otherwise the functor runs in the engine's thread through its
    // event loop.
    if (engine)
        QMetaObject::invokeMethod(engine, call, Qt::QueuedConnection);
}
} // namespace

PageDevice::PageDevice(const WindowContext& context, QWidget* parent)
    : Page(tr("Device"), tr("Device connection and data"), QStringLiteral(":/Images/PageIcons/main.png"),
           parent),
      m_context(context), m_slotBox(new QComboBox(this)), m_found(new QListWidget(this)),
      m_search(new QPushButton(tr("Search"), this)), m_start(new QPushButton(tr("Start"), this)),
      m_stop(new QPushButton(tr("Stop"), this)), m_favorite(new QPushButton(tr("Favourite"), this)),
      m_record(new QPushButton(tr("Start record"), this)), m_status(new QLabel(this)),
      m_countdown(new QLabel(this)), m_cancelCountdown(new QPushButton(tr("Cancel"), this)),
      m_hint(new QLabel(tr("Open second data window") + QStringLiteral(" (Ctrl+F1)"), this)),
      m_labels(new RecordLabelsPanel(context.settings, this))
{
    setObjectName(QStringLiteral("pageDevice"));

    // Left column: the device controls.
    auto* controls = new QWidget(this);
    controls->setObjectName(QStringLiteral("deviceControls"));
    auto* left = new QVBoxLayout(controls);
    left->setContentsMargins(0, 0, 0, 0);
    // The combo has one entry per engine, numbered from 1, and is hidden when there are fewer than
    // two engines.
    for (int i = 0; i < m_context.engines.size(); ++i)
        m_slotBox->addItem(tr("Device %1").arg(i + 1));
    m_slotBox->setVisible(m_context.engines.size() > 1);
    left->addWidget(m_slotBox);
    m_status->setObjectName(QStringLiteral("deviceStatus"));
    m_status->setWordWrap(true);
    left->addWidget(m_status);
    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(m_search);
    searchRow->addWidget(m_favorite);
    left->addLayout(searchRow);
    m_found->setObjectName(QStringLiteral("foundDevices"));
    m_found->setMinimumHeight(90);
    left->addWidget(m_found, 1);
    auto* startRow = new QHBoxLayout;
    startRow->addWidget(m_start);
    startRow->addWidget(m_stop);
    left->addLayout(startRow);
    auto* countdownRow = new QHBoxLayout;
    m_countdown->setObjectName(QStringLiteral("favoriteCountdown"));
    countdownRow->addWidget(m_countdown, 1);
    countdownRow->addWidget(m_cancelCountdown);
    left->addLayout(countdownRow);
    m_countdown->hide();
    m_cancelCountdown->hide();
    left->addWidget(m_record);
    // The generator group exists only with virtual-device settings, and its visibility follows
    // their enabled flag.
    if (m_context.virtualDevices) {
        m_generatorBox = new QGroupBox(controls); // the panel carries its own title
        auto* box = new QVBoxLayout(m_generatorBox);
        box->setContentsMargins(4, 4, 4, 4);
        box->addWidget(new GeneratorPanel(m_context.virtualDevices, m_generatorBox));
        left->addWidget(m_generatorBox);
        m_generatorBox->setVisible(m_context.virtualDevices->getIsEnabled());
        connect(m_context.virtualDevices, &VirtualDevicesSettings::changedIsEnabled, m_generatorBox,
                &QWidget::setVisible);
    }
    left->addWidget(m_labels);
    m_hint->setObjectName(QStringLiteral("hintLabel"));
    left->addWidget(m_hint);

    auto* scroll = new QScrollArea(this);
    scroll->setWidget(controls);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFixedWidth(400);

    // Right: one data panel per engine, two columns when there are several.
    auto* data = new QWidget(this);
    auto* grid = new QGridLayout(data);
    grid->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < m_context.engines.size(); ++i) {
        // m_running is seeded from the engine's state once; after that only deviceStarted and
        // deviceStopped change it. A null engine counts as not running.
        m_running << (m_context.engines.at(i) && m_context.engines.at(i)->isDeviceStarted());
        auto* panel = new DeviceDataPanel(m_context.engines.at(i), m_context.settings,
                                          m_context.portals.value(i), data);
        m_panels << panel;
        // With several engines the panels fill two columns. For example, three engines sit at
        // (0,0), (0,1) and (1,0).
        const int columns = m_context.engines.size() > 1 ? 2 : 1;
        grid->addWidget(panel, i / columns, i % columns);
        // connectEngine() runs after this slot's m_running entry exists, so its handlers can index
        // it.
        connectEngine(i, m_context.engines.at(i));
    }

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(scroll);
    layout->addWidget(data, 1);

    connect(m_slotBox, qOverload<int>(&QComboBox::currentIndexChanged), this, &PageDevice::setCurrentSlot);
    connect(m_search, &QPushButton::clicked, this, &PageDevice::startSearch);
    // With nothing selected, currentRow() is -1 and startFoundDevice() does nothing.
    connect(m_start, &QPushButton::clicked, this, [this] { startFoundDevice(m_found->currentRow()); });
    connect(m_found, &QListWidget::itemDoubleClicked, this,
            [this] { startFoundDevice(m_found->currentRow()); });
    connect(m_stop, &QPushButton::clicked, this, &PageDevice::stopDevice);
    connect(m_record, &QPushButton::clicked, this, &PageDevice::toggleRecord);
    connect(m_favorite, &QPushButton::clicked, this, [this] {
        const int row = m_found->currentRow();
        // Rows match m_foundInfos because refreshFoundDevices() builds both in the same order.
        if (row >= 0 && row < m_foundInfos.size())
            emit favoriteRequested(m_foundInfos.at(row).name);
    });
    connect(m_cancelCountdown, &QPushButton::clicked, this, &PageDevice::favoriteCountdownCancelled);
    // This first call syncs the labels, list and status. With no engines, currentEngine() is null
    // and the status reads "No device slot".
    setCurrentSlot(0);
}

DeredoCore* PageDevice::currentEngine() const
{
    return m_context.engines.value(m_slot);
}

void PageDevice::connectEngine(int slot, DeredoCore* engine)
{
    if (!engine)
        return;
    // Each handler captures its slot, so events from an engine that is not selected are ignored.
    auto refresh = [this, slot] {
        if (slot == m_slot)
            refreshFoundDevices();
    };
    auto status = [this, slot] {
        if (slot == m_slot)
            updateStatus();
    };
    connect(engine, &DeredoCore::deviceFound, this, refresh);
    connect(engine, &DeredoCore::deviceLost, this, refresh);
    connect(engine, &DeredoCore::deviceSearchStarted, this, refresh);
    connect(engine, &DeredoCore::deviceSearchFinished, this, refresh);
    // The signals arrive queued: their order, not the engine's state at delivery, says whether
    // the device runs.
    connect(engine, &DeredoCore::deviceStarted, this, [this, slot, status] {
        m_running[slot] = true;
        status();
    });
    connect(engine, &DeredoCore::deviceStopped, this, [this, slot, status] {
        m_running[slot] = false;
        status();
    });
    // These signals only change the status text.
    for (auto signal :
         {&DeredoCore::deviceStarting, &DeredoCore::deviceSearchStarted, &DeredoCore::deviceSearchFinished})
        connect(engine, signal, this, status);
    connect(engine, &DeredoCore::isRecordingChanged, this, status);
}

void PageDevice::setCurrentSlot(int slot)
{
    // An out-of-range slot, including -1 from an empty combo, falls back to 0.
    if (slot < 0 || slot >= m_context.engines.size())
        slot = 0;
    m_slot = slot;
    // The index is set only when it differs, so the combo's own currentIndexChanged does not call
    // back in a loop. The count check covers an empty combo.
    if (m_slotBox->currentIndex() != slot && slot < m_slotBox->count())
        m_slotBox->setCurrentIndex(slot);
    m_labels->setEngine(currentEngine());
    refreshFoundDevices();
    updateStatus();
}

void PageDevice::startSearch()
{
    DeredoCore* engine = currentEngine();
    post(engine, [engine] { engine->startDeviceSearch(); });
}

void PageDevice::startFoundDevice(int row)
{
    DeredoCore* engine = currentEngine();
    if (!engine || row < 0 || row >= m_foundInfos.size())
        return;
    const DeviceInfo info = m_foundInfos.at(row);
    // The device info is captured by value, so a later list refresh cannot change what gets
    // started.
    post(engine, [engine, info] { engine->startDevice(info, {}, -1); });
}

void PageDevice::stopDevice()
{
    DeredoCore* engine = currentEngine();
    post(engine, [engine] { engine->stopDevice(); });
}

void PageDevice::toggleRecord()
{
    DeredoCore* engine = currentEngine();
    if (!engine)
        return;
    // A recording stops; otherwise a new one starts only when a device runs, and otherwise the
    // press does nothing.
    if (engine->isRecording())
        post(engine, [engine] { engine->stopRecord(); });
    else if (engine->isDeviceStarted())
        post(engine, [engine] { engine->startRecord(); });
}

void PageDevice::setFavoriteCountdown(int seconds)
{
    // A negative count hides the countdown and its Cancel button. For example, 5 shows "Starting
    // <favourite> in 5 s".
    const bool shown = seconds >= 0;
    if (shown) {
        const QString name = m_context.settings ? m_context.settings->getFavoriteDevice() : QString();
        m_countdown->setText(tr("Starting %1 in %2 s").arg(name).arg(seconds));
    }
    m_countdown->setVisible(shown);
    m_cancelCountdown->setVisible(shown);
}

void PageDevice::refreshFoundDevices()
{
    DeredoCore* engine = currentEngine();
    // The selection is remembered by device name, so it survives the rebuild when its row moves.
    // If the device is gone, the first row is selected instead.
    const QString selected =
        m_found->currentItem() ? m_found->currentItem()->data(Qt::UserRole).toString() : QString();
    m_foundInfos = engine ? engine->getFoundDevices() : QList<DeviceInfo>();
    const QString favourite = m_context.settings ? m_context.settings->getFavoriteDevice() : QString();
    m_found->clear();
    for (const DeviceInfo& info : qAsConst(m_foundInfos)) {
        QString text = info.name;
        if (!info.model.isEmpty())
            text += QStringLiteral(" (") + info.model + QLatin1Char(')');
        // The star marks the row whose name equals the favourite; an empty favourite marks
        // nothing.
        if (!favourite.isEmpty() && info.name == favourite)
            text += QStringLiteral(" ★");
        auto* item = new QListWidgetItem(text, m_found);
        item->setData(Qt::UserRole, info.name);
        if (info.name == selected)
            m_found->setCurrentItem(item);
    }
    if (!m_found->currentItem() && m_found->count() > 0)
        m_found->setCurrentRow(0);
}

void PageDevice::updateStatus()
{
    DeredoCore* engine = currentEngine();
    if (!engine) {
        m_status->setText(tr("No device slot"));
        return;
    }
    // value() gives false for a slot without an entry.
    const bool running = m_running.value(m_slot);
    if (running) {
        const DeviceInfo info = engine->getCurrentDevice();
        m_status->setText(tr("Running: %1, %2 channels, %3 Hz")
                              .arg(info.name)
                              .arg(engine->getCurrentMontageChannelNames().size())
                              .arg(double(engine->getCurrentDeviceFrequency())));
    } else if (engine->isSearchingDevices()) {
        m_status->setText(tr("Searching for devices..."));
    } else {
        m_status->setText(tr("No device running"));
    }
    // Stop and Record are enabled only while the tracked state says the device runs.
    m_stop->setEnabled(running);
    m_record->setEnabled(running);
    m_record->setText(engine->isRecording() ? tr("Stop record") : tr("Start record"));
}

void PageDevice::onKeyPressed(Qt::Key key, bool ctrl, bool alt, bool& decline)
{
    // The labels serve the whole window; the views' keys only while they are shown.
    m_labels->onKeyPressed(key, ctrl, alt, decline);
    if (!isVisible())
        return;
    for (DeviceDataPanel* panel : qAsConst(m_panels))
        panel->onKeyPressed(key, ctrl, alt, decline);
}
