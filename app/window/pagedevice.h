#pragma once

#include "app/window/page.h"
#include "app/window/windowcontext.h"
#include "devices/deviceinfo.h"

#include <QList>

class DeredoCore;
class DeviceDataPanel;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class RecordLabelsPanel;

// "Device": the search and the list of found devices of a slot, start and stop, recording, the
// favourite device's start countdown, the generator's settings, the record labels, and the data
// views of every engine (one panel per slot, side by side when there are several).
class PageDevice : public Page
{
    Q_OBJECT
public:
    PageDevice(const WindowContext& context, QWidget* parent = nullptr);

    QList<DeviceDataPanel*> dataPanels() const { return m_panels; }
    DeviceDataPanel* dataPanel(int slot) const { return m_panels.value(slot); }
    RecordLabelsPanel* recordLabels() const { return m_labels; }
    QListWidget* foundList() const { return m_found; }
    QLabel* countdownLabel() const { return m_countdown; }
    QLabel* statusLabel() const { return m_status; }
    QLabel* secondWindowHint() const { return m_hint; }
    QPushButton* searchButton() const { return m_search; }
    QPushButton* startButton() const { return m_start; }
    QPushButton* stopButton() const { return m_stop; }
    // The area the generator's settings are shown in (null without virtual-device settings).
    QGroupBox* generatorBox() const { return m_generatorBox; }
    int currentSlot() const { return m_slot; }
    DeredoCore* currentEngine() const;

public slots:
    void setCurrentSlot(int slot);
    void startSearch();
    // Starts the found device at row of the list on the current slot.
    void startFoundDevice(int row);
    void stopDevice();
    void toggleRecord();
    // Seconds before the favourite device starts; -1 hides the countdown.
    void setFavoriteCountdown(int seconds);
    void refreshFoundDevices();
    // The window's key signal, passed to the data views and the record labels.
    void onKeyPressed(Qt::Key key, bool ctrl, bool alt, bool& decline);

signals:
    void favoriteRequested(QString deviceName);
    void favoriteCountdownCancelled();

private:
    void connectEngine(int slot, DeredoCore* engine);
    void updateStatus();

    WindowContext m_context;
    int m_slot = 0;
    QList<DeviceDataPanel*> m_panels;
    QList<DeviceInfo> m_foundInfos;
    QList<bool> m_running; // per slot, as the engines' signals last said
    QComboBox* m_slotBox;
    QListWidget* m_found;
    QPushButton* m_search;
    QPushButton* m_start;
    QPushButton* m_stop;
    QPushButton* m_favorite;
    QPushButton* m_record;
    QLabel* m_status;
    QLabel* m_countdown;
    QPushButton* m_cancelCountdown;
    QLabel* m_hint;
    QGroupBox* m_generatorBox = nullptr;
    RecordLabelsPanel* m_labels;
};
