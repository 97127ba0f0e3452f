#pragma once

#include "core/datapath.h"
#include "core/deredodataresult.h"
#include "core/linkstatistics.h"
#include "core/spectrumstage.h"
#include "core/timestampeddata.h"
#include "devices/ble/protocol/cinchwavekeys.h"
#include "devices/deviceinfo.h"
#include "dsp/analysis/rhythmnormsample.h"
#include "dsp/analysis/standartrhythmsample.h"
#include "dsp/montagechannel.h"
#include "infra/connectionhelper.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <atomic>
#include <functional>
#include <mutex>

class AbstractDevice;
class BleDiscoveryAgent;
class BleTransport;
class CustomBCIAlgorithm;
class RecordSession;
struct RecordBlock;
class GeneratorVirtualDevice;
class QBluetoothDeviceInfo;
class VirtualDevicesSettings;

// The engine of one device slot: finds devices (Bluetooth LE through the transport seam, and the
// virtual devices), runs one of them, passes every block through montage and filters into the
// rolling buffers, spectra, rhythms and the two mental-state indices, and records.
//
// Threads. An engine lives in a worker thread of its own; every operation that changes its state
// runs there (other threads post it with QMetaObject::invokeMethod). The buffers, the grab
// buffers, the spectrum frames and the snapshots of the current device (DeviceInfo, link
// statistics) are guarded by one mutex, so the get and grab operations may be called from any
// thread: they copy under it. No other thread ever touches a device object.
//
// Reentrancy. Stopping a Bluetooth headset waits up to 2 s in a nested event loop for the stop to
// be confirmed; commands queued meanwhile (start, stop, search) are held and run in order once
// the stop has finished, so the state machine never sees a half-stopped device.
//
// The implementation is split by concern: device lifecycle (deredocore.cpp), data path and
// spectrum (deredocore_data.cpp with DataPath and SpectrumStage), recording (deredocore_record.cpp).
class DeredoCore : public QObject
{
    Q_OBJECT
public:
    enum MetaIndexes { Meditation = 0, Concentration = 1 };
    Q_ENUM(MetaIndexes)
    enum Filters { HPF = 0, LPF = 1, BSF = 2 };
    Q_ENUM(Filters)

    static const QStringList ALLOWED_DEVICES;

    explicit DeredoCore(QObject* parent = nullptr);
    ~DeredoCore() override;

    QString engineName() const;
    void setEngineName(const QString& name);

    // ---- devices (engine thread) ----
    // The Bluetooth LE stack to search with (not owned; null: no Bluetooth search).
    void setBleTransport(BleTransport* transport, const CinchwaveKeys& keys = CinchwaveKeys());
    void setVirtualDeviceSettings(VirtualDevicesSettings* settings);
    Q_INVOKABLE bool startDeviceSearch();
    Q_INVOKABLE void stopDeviceSearch();
    bool isSearchingDevices() const { return m_searching.load(); }
    bool isDeviceStarted() const { return m_deviceStarted.load(); }
    Q_INVOKABLE bool startDevice(DeviceInfo info, QList<MontageChannel> montage = {}, int channelCount = -1);
    bool startDeviceBySerialNumber(QString serial, QList<MontageChannel> montage);
    bool createDevice(int channels, float frequency);
    bool createDevice(QStringList channelNames, float frequency);
    Q_INVOKABLE void stopDevice();

    // Snapshots, safe from any thread.
    QList<DeviceInfo> getFoundDevices() const;
    int getDeviceCount() const;
    DeviceInfo getCurrentDevice() const;
    float getCurrentDeviceFrequency() const;
    LinkStatistics linkStatistics() const;
    // Engine thread only: the device objects themselves.
    QList<AbstractDevice*> getDeviceList() const;
    AbstractDevice* currentDevice() const { return m_device; }

    // ---- data path ----
    DeredoDataResult addDataChannelWise(QVector<QVector<float>> block);
    DeredoDataResult addData(QVector<float> samples);
    static void appendAndCropDataVector(QVector<float>& target, QVector<float>& source, int maxSize);

    QVector<QVector<float>> getRawDeviceData() const;
    QVector<QVector<float>> getRawData() const;
    QVector<QVector<float>> getFilteredData() const;
    QVector<QVector<float>> grabOriginalData();
    QVector<QVector<float>> grabFilteredData();
    void enableDataGrabMode(bool on);
    bool isDataGrabModeEnabled() const;
    QList<int> getSignalQuality() const;
    // Whole seconds, 1..3600 (a longer history would hold gigabytes at the highest rates).
    void setStorageTimeSeconds(int seconds);
    int getStorageTimeSeconds() const;

    // ---- sample cursors (deredocore_cursor.cpp) ----
    // Every accepted block advances a running sample index: samples per channel since the device
    // started, shared by the raw and the filtered data (a filter change empties the buffers but
    // does not reset it). A reader that passes back the `next` it was given gets each sample once,
    // beside other readers and the grab buffers, which it does not touch. Samples already cropped
    // from the rolling buffers are gone: `*first` (when asked) then lies beyond `since`. A `since`
    // at or beyond the newest sample (or from before a device restart) answers no samples and
    // *first = *next = the current index, so the reader resumes there. Safe from any thread.
    qint64 sampleIndex() const;
    QVector<QVector<float>> getFilteredDataSince(qint64 since, qint64* next, qint64* first = nullptr) const;
    QVector<QVector<float>> getRawDataSince(qint64 since, qint64* next, qint64* first = nullptr) const;
    // The kept spectrum frames newer than sinceMs (frame time, ms since the epoch), oldest first;
    // *nextMs is the newest frame's time (sinceMs when there is none). The rhythm and index
    // histories have no cursor: they are only kept for the grabs, which empty them.
    QVector<TimestampedData> getSpectrumDataSince(qint64 sinceMs, qint64* nextMs) const;

    // Filter settings; values below 0 (and non-finite ones) become 0 = off, orders at least 1.
    void setHPF(float hz, bool recreate = true);
    void setLPF(float hz, bool recreate = true);
    void setBSF(float hz, bool recreate = true);
    void setBSF2(float hz, bool recreate = true);
    void setHPFOrder(int order, bool recreate = true);
    void setLPFOrder(int order, bool recreate = true);
    void setFilters(float lpf, float hpf, float bsf, float bsf2);
    void setFilter(Filters which, int channel, float value, bool recreate = true);
    float getFilter(Filters which, int channel) const;
    float getHPF() const;
    float getLPF() const;
    float getBSF() const;
    float getBSF2() const;
    int getHPFOrder() const;
    int getLPFOrder() const;
    void getFilters(float& lpf, float& hpf, float& bsf, float& bsf2) const;

    // Channel settings of a montage channel; other indices are ignored (getters answer 1.0).
    // Non-finite values are ignored as well.
    void setChannelScale(int channel, double scale, bool recreate = true);
    void setChannelOffset(int channel, double offset, bool recreate = true);
    void setChannelVisualScale(int channel, double scale, bool recreate = true);
    double getChannelScale(int channel) const;
    double getChannelOffset(int channel) const;
    double getChannelVisualScale(int channel) const;

    QList<MontageChannel> getCurrentMontage() const;
    MontageChannel montageChannel(int channel) const;
    QStringList getCurrentMontageChannelNames() const;
    int getMontageChannelIndex(const QString& name) const;
    bool setMontageChannelNames(const QStringList& names);
    // Names separated by ",", each trimmed and matched case-insensitively; unknown names skipped.
    QVector<int> channelIndexesFromNameString(const QString& names) const;
    void recreateDataAndFilters(bool applyEngineFilters);

    // ---- spectrum and meta indices ----
    bool startSpectrumCalculation(float windowSeconds, float stepSeconds, float hammingPercent);
    float getSpectrumFrequencyStep() const;
    float getSpectrumWindowSeconds() const;
    float getSpectrumWindowStepSeconds() const;
    float getSpectrumHanningPercent() const;
    QVector<float> getCurrentSpectrumFrequencies() const;
    QVector<QVector<float>> getLastSpectrum() const;
    QVector<TimestampedData> getSpectrumData() const;
    QVector<TimestampedData> grabSpectrumData();
    QVector<StandartRhythmSample> getLastStandartRhythms() const;
    QVector<QVector<StandartRhythmSample>> grabLastStandartRhythms();

    bool startMetaIndexMetering(int index, QVector<int> channels, float initialLow, float initialTop,
                                float lowMin, float lowMax, float topMin, float topMax, int historySize,
                                int lowHistorySize, int topHistorySize, int smoothingLength, bool limitTo100);
    bool startMetaIndexMetering(int index, QString channels, float initialLow, float initialTop, float lowMin,
                                float lowMax, float topMin, float topMax, int historySize, int lowHistorySize,
                                int topHistorySize, int smoothingLength, bool limitTo100);
    void setMeditationRange(float low, float high);
    // The level (smoothed score) of an index; -1 for an index that does not exist.
    float getCurrentMetaIndexLevel(int index) const;
    RhythmNormSample getLastMetaIndexResult(int index) const;
    QVector<RhythmNormSample> grabMetaIndexData(int index);

    // The engine owns the algorithms it is given (add, remove and clear in its thread).
    void addCustomBCIAlgorithm(CustomBCIAlgorithm* algorithm);
    bool removeCustomBCIAlgorithm(QString name);
    void clearCustomBCIAlgorithms();
    QList<CustomBCIAlgorithm*> getCustomAlgoritms() const;
    QMap<QString, double> getCustomAlgorithmValues() const;

signals:
    void deviceFound(DeviceInfo info);
    void deviceLost(DeviceInfo info);
    void deviceSearchStarted();
    void deviceSearchFinished();
    void deviceStarting();
    void deviceStarted();
    void deviceStartedInfo(DeviceInfo info);
    void deviceStopped();
    void deviceBatteryLevelUpdated(int value);
    void montageChanged();
    void recordStarted(QString path);
    void recordPaused();
    void recordContinued();
    void recordStopped(QStringList paths, float durationSeconds);
    void isRecordingChanged(bool isRecording);
    void recordDurationChanged(float seconds);
    void newData(QList<float> sampleWiseData, int channels);
    void newChannelWiseData(QList<float> channelWiseData, int channels);
    void newDataByChannel(QVector<QVector<float>> data);
    void newAnnotation(QString ann, int t);
    void newSignalQuality(QList<int> quality);
    void newDeredoDataResult(DeredoDataResult result);
    void dataRecreated();
    void newImpedances(QList<double> impedances);
    void stateRecordStarted(int index);
    void stateRecordStopped(int index);
    void stateRecognized(int index);
    void channelVisualScaleChanged(int channel, double scale);
    // A run of lost packets of the running device (also logged and annotated in a record).
    void packetsLost(int count);

public slots:
    // Counts a run of lost packets reported by the running device.
    void onPacketsLost(int count);

protected:
    void reconnectToDevice(QString name);

private:
    // lifecycle (deredocore.cpp)
    bool deferWhileStopping(std::function<void()> command);
    void stopAndCloseDevice(AbstractDevice* device);
    void clearFoundDevices();
    void offerVirtualDevices();
    void onBluetoothDiscovered(const QBluetoothDeviceInfo& info);
    void onSearchEnded();
    // A search that keeps looking for the named device until it reappears.
    void searchFor(const QString& name);
    void ensureDiscoveryAgent();
    void connectDevice(AbstractDevice* device, const DeviceInfo& info);
    void applyDeviceStarted(const QString& name, const QStringList& names, float rate,
                            const QList<MontageChannel>& montage);
    void addFound(const DeviceInfo& info);

    // data path (deredocore_data.cpp)
    void rebuildLocked(bool applyEngineFilters);
    void refreshAlgorithmChannels();
    void storeFilter(float& field, float value, bool recreate);
    template <typename F> void updateMontageChannel(int channel, bool recreate, F change);

    // recording (deredocore_record.cpp)
    void setUpRecording();
    void recordBlock(const RecordBlock& block);
    void annotateSettingsChange();

    QString m_name = QStringLiteral("C1");

    // Guards everything below marked (M). A std::mutex rather than a QMutex: its lock and unlock
    // are visible to ThreadSanitizer, Qt's futex-based mutex is not.
    mutable std::mutex m_mutex;
    DataPath m_data;                                                 // (M)
    SpectrumStage m_spectrum;                                        // (M)
    QList<MontageChannel> m_montage;                                 // (M)
    QList<DeviceInfo> m_found;                                       // (M)
    DeviceInfo m_currentInfo;                                        // (M)
    LinkStatisticsTracker m_link;                                    // (M)
    float m_rate = 0.0f;                                             // (M)
    int m_channelCount = 0;                                          // (M)
    int m_storageSeconds = 10;                                       // (M)
    float m_lpf = 40.0f, m_hpf = 2.0f, m_bsf = 50.0f, m_bsf2 = 0.0f; // (M)
    int m_lpfOrder = 4, m_hpfOrder = 4;                              // (M)

    std::atomic<bool> m_deviceStarted{false};
    std::atomic<bool> m_searching{false};

    // engine thread only
    QString m_startingName;
    QString m_reconnectTarget;
    AbstractDevice* m_device = nullptr;
    QMap<QString, AbstractDevice*> m_devices;
    GeneratorVirtualDevice* m_generator = nullptr;
    BleTransport* m_transport = nullptr;
    CinchwaveKeys m_keys;
    QList<MontageChannel> m_reconnectMontage;
    int m_reconnectChannels = -1;
    bool m_restartingAgent = false;
    BleDiscoveryAgent* m_agent = nullptr;
    QPointer<VirtualDevicesSettings> m_virtualSettings;
    ConnectionHelper m_deviceConnections;
    ConnectionHelper m_settingsConnection;
    int m_stopDepth = 0;
    QList<std::function<void()>> m_deferred;
    qint64 m_lastSearchStart = 0;

public:
    // ---- recording (deredocore_record.cpp) ----
    void startRecord(QString path = QString(), bool allowRaw = true);
    QStringList stopRecord();
    bool pauseRecord();
    bool continueRecord(QString reason = QString());
    bool isRecording() const { return m_recording.load(); }
    bool isRecordPaused() const { return m_recordPaused.load(); }
    float currentRecordDuration() const;
    QString lastRecordFileName() const;
    // Why the last record ended early (a failed write), empty when it ended normally.
    QString lastRecordError() const;
    void setDataFolder(QString folder);
    void enableRecordRawEDF(bool on);
    void enableRecordTDF(bool on);
    void enableRecordTMD(bool on);
    void enableRecordSpectrum(bool on);
    int addAnnotation(QString text, int start = -1, int duration = 0);
    bool addFileToRecord(QString name, QByteArray data);
    bool addLogItem(QVariant value, QString key, QDateTime time = QDateTime::currentDateTime());

protected:
    void setIsRecording(bool on);

private:
    RecordSession* m_record = nullptr;
    std::atomic<bool> m_recording{false};
    std::atomic<bool> m_recordPaused{false};
};
