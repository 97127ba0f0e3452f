#pragma once

#include <QPointer>
#include <QStringList>
#include <QVector>
#include <QWidget>

class BasePropertyView;
class PropertyListControl;
class QCheckBox;
class SignalGraphic;
class TalvimarkSettings;

// The "Signals" view of the device page: the trace (SignalGraphic) bound to the view settings
// (horizontal and vertical scale, antialiasing, raw graphic mode) with their editor rows above
// it. Fed plain values: the window connects the engine's blocks, montage and annotations here.
class SignalViewerWidget : public QWidget
{
    Q_OBJECT
public:
    explicit SignalViewerWidget(TalvimarkSettings* settings, QWidget* parent = nullptr);
    ~SignalViewerWidget() override;

    SignalGraphic* graphic() const { return m_graphic; }
    PropertyListControl* scaleRows() const { return m_scaleRows; }
    PropertyListControl* viewRows() const { return m_viewRows; }
    BasePropertyView* row(const QString& property) const;

public slots:
    // A filtered block; dropped unless it has exactly one vector per channel of the view.
    void addData(const QVector<QVector<float>>& channelWise);
    // Montage change: the channel names in block order.
    void setChannels(const QStringList& names);
    void setVisibleChannels(const QStringList& names);
    void setSamplingRate(float rate);
    void setChannelScale(int index, double scale);
    void addAnnotation(const QString& text);
    void setFrozen(bool frozen);
    // The main window's key signal: Ctrl with an arrow changes the scales while the view is shown.
    void onKeyPressed(Qt::Key key, bool ctrl, bool alt, bool& decline);
    void onWheelEvent(int delta, bool ctrl, bool alt);

signals:
    void applyFilters();

private:
    void applySetting(const QString& name);

    QPointer<TalvimarkSettings> m_settings;
    SignalGraphic* m_graphic;
    PropertyListControl* m_scaleRows;
    PropertyListControl* m_viewRows;
    QCheckBox* m_annotations;
    int m_channelCount = 0;
    quint64 m_droppedBlocks = 0;
};
