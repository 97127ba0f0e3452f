/*
 * Builds a trace view with two rows of setting editors above a SignalGraphic, and passes the
 * caller's blocks, channel list, rate and annotations through to the graphic. Setting changes
 * reach the graphic through applySetting, which is connected to the settings' propertyChanged.
 * Wheel events from the graphic and Ctrl+arrow keys both end in onWheelEvent, which steps the
 * matching editor row, so the scale values are changed through the settings rather than directly
 * on the graphic. setChannels must come before addData, because blocks whose channel count differs
 * from the last channel list are dropped.
 */
#include "ui/trace/signalviewerwidget.h"

#include "infra/settings/talvimarksettings.h"
#include "ui/settings/basepropertyview.h"
#include "ui/settings/propertylistcontrol.h"
#include "ui/trace/signalgraphic.h"

#include "ui/uiresources.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDebug>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QVBoxLayout>

// settings may be null: the rows are still built, but no propertyChanged connection is made and
// applySetting does nothing. The graphic, row lists and checkbox get no parent here; adding them
// to the layouts below makes this widget their owner.
SignalViewerWidget::SignalViewerWidget(TalvimarkSettings* settings, QWidget* parent)
    : QWidget(parent), m_settings(settings), m_graphic(new SignalGraphic),
      m_scaleRows(new PropertyListControl), m_viewRows(new PropertyListControl), m_annotations(new QCheckBox)
{
    // Loads the resource file before the icons below are looked up by their ":/Images" paths.
    UiResources::ensureLoaded();
    // The rows carry the settings' "AdvancedSettings" binding, which is about the settings
    // page; here they are always offered.
    m_scaleRows->setBindingsIgnored(true);
    m_viewRows->setBindingsIgnored(true);
    m_scaleRows->addProperty(settings, QStringLiteral("VisualXSeconds"), QStringLiteral("Horizontal scale"),
                             QStringLiteral(":/Images/arrow-left-right.svg"));
    m_scaleRows->addProperty(settings, QStringLiteral("VisualYScale"), QStringLiteral("Vertical scale"),
                             QStringLiteral(":/Images/arrow-up-down.svg"));
    m_viewRows->addProperty(settings, QStringLiteral("VisualAntialiasing"), QString(),
                            QStringLiteral(":/Images/antialiasing.png"));
    m_viewRows->addProperty(settings, QStringLiteral("VisualRawGraphicMode"), QString(),
                            QStringLiteral(":/Images/raw-graphic.png"));
    m_scaleRows->showDefaultButtons(false);
    m_viewRows->showDefaultButtons(false);

    m_annotations->setText(QCoreApplication::translate("Generic", "Annotations"));
    m_annotations->setIcon(QIcon(QStringLiteral(":/Images/label.svg")));
    m_annotations->setChecked(true);
    // setChecked runs before this connect, so the initial checked state is not sent to the graphic
    // here.
    connect(m_annotations, &QCheckBox::toggled, m_graphic, &SignalGraphic::setAnnotationsVisible);

    auto* scale = new QGroupBox(QCoreApplication::translate("Generic", "Scale"));
    auto* scaleLayout = new QVBoxLayout(scale);
    scaleLayout->setContentsMargins(4, 4, 4, 4);
    scaleLayout->addWidget(m_scaleRows);
    auto* view = new QGroupBox(QCoreApplication::translate("Generic", "View"));
    auto* viewLayout = new QVBoxLayout(view);
    viewLayout->setContentsMargins(4, 4, 4, 4);
    viewLayout->addWidget(m_viewRows);
    viewLayout->addWidget(m_annotations);
    auto* bar = new QHBoxLayout;
    bar->addWidget(scale);
    bar->addWidget(view);
    bar->addStretch(1);
    // Passing this makes the column the widget's layout; the graphic gets stretch 1, so it takes
    // all the height the bar leaves.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addLayout(bar);
    column->addWidget(m_graphic, 1);

    // Wheel input over the graphic comes back here to step an editor row, so the change goes
    // through the settings and returns via applySetting.
    connect(m_graphic, &SignalGraphic::onWheelEvent, this, &SignalViewerWidget::onWheelEvent);
    if (settings) {
        connect(settings, &AbstractSettings::propertyChanged, this, &SignalViewerWidget::applySetting);
        // Pushes the current values once at start-up; the antialiasing case also applies raw
        // graphic mode and the row visibility, so VisualRawGraphicMode needs no separate call.
        applySetting(QStringLiteral("VisualXSeconds"));
        applySetting(QStringLiteral("VisualYScale"));
        applySetting(QStringLiteral("VisualAntialiasing"));
    }
}

SignalViewerWidget::~SignalViewerWidget() = default;

BasePropertyView* SignalViewerWidget::row(const QString& property) const
{
    // Scale rows are searched first, then view rows; returns null when neither list has an editor
    // for the property, which onWheelEvent treats as no target.
    BasePropertyView* v = m_scaleRows->editor(property);
    return v ? v : m_viewRows->editor(property);
}

void SignalViewerWidget::applySetting(const QString& name)
{
    // m_settings is a QPointer, so this also covers settings destroyed after construction.
    if (!m_settings)
        return;
    if (name == QLatin1String("VisualXSeconds")) {
        m_graphic->setXScale(m_settings->getVisualXSeconds());
    } else if (name == QLatin1String("VisualYScale")) {
        m_graphic->setYScale(m_settings->getVisualYScale());
    } else if (name == QLatin1String("VisualAntialiasing") || name == QLatin1String("VisualRawGraphicMode")) {
        const bool antialiasing = m_settings->getVisualAntialiasing();
        m_graphic->setAntialiasing(antialiasing);
        m_graphic->setRawGraphicMode(m_settings->getVisualRawGraphicMode());
        // Steps only make sense without antialiasing.
        if (antialiasing)
            m_viewRows->hideItems({QStringLiteral("VisualRawGraphicMode")});
        else
            m_viewRows->showItems({QStringLiteral("VisualRawGraphicMode")});
    }
}

void SignalViewerWidget::addData(const QVector<QVector<float>>& channelWise)
{
    // Because the count starts at 0, any block with channels is dropped until setChannels runs.
    // m_droppedBlocks++ == 0 logs only the first drop after each setChannels; later drops are only
    // counted.
    if (channelWise.size() != m_channelCount) {
        // A block from before a montage change: its channels would land in the wrong lanes.
        if (m_droppedBlocks++ == 0)
            qDebug() << "Signal view: dropped a block of" << channelWise.size() << "channels, the view has"
                     << m_channelCount;
        return;
    }
    m_graphic->addData(channelWise);
}

void SignalViewerWidget::setChannels(const QStringList& names)
{
    m_channelCount = names.size();
    // Resetting the counter lets the next mismatched block be logged again under the new channel
    // list.
    m_droppedBlocks = 0;
    m_graphic->setChannels(names);
    if (names.contains(QStringLiteral("Omega")))
        m_graphic->addValueLabel(QStringLiteral("Omega"));
}

void SignalViewerWidget::setVisibleChannels(const QStringList& names)
{
    m_graphic->setVisibleChannels(names);
}

void SignalViewerWidget::setSamplingRate(float rate)
{
    m_graphic->setSamplingRate(double(rate));
    // The horizontal scale is sent again once the rate is set, with the same value applySetting
    // uses for VisualXSeconds.
    if (m_settings)
        m_graphic->setXScale(m_settings->getVisualXSeconds());
}

void SignalViewerWidget::setChannelScale(int index, double scale)
{
    m_graphic->setChannelScale(index, scale);
}

void SignalViewerWidget::addAnnotation(const QString& text)
{
    m_graphic->addAnnotation(text);
}

void SignalViewerWidget::setFrozen(bool frozen)
{
    m_graphic->setFrozen(frozen);
}

void SignalViewerWidget::onWheelEvent(int delta, bool ctrl, bool alt)
{
    // Ctrl takes precedence over Alt: with both held, the vertical scale is stepped.
    BasePropertyView* target = nullptr;
    if (ctrl)
        target = row(QStringLiteral("VisualYScale"));
    else if (alt)
        target = row(QStringLiteral("VisualXSeconds"));
    if (!target)
        return;
    // Any positive delta steps up, and zero or negative steps down; e.g. delta 120 calls up() and
    // -120 calls down().
    if (delta >= 1)
        target->up();
    else
        target->down();
}

void SignalViewerWidget::onKeyPressed(Qt::Key key, bool ctrl, bool alt, bool& decline)
{
    Q_UNUSED(alt)
    if (!ctrl || !isVisible()) {
        decline = false;
        return;
    }
    switch (key) {
    // Keys are routed by emitting the graphic's own wheel signal, which reaches onWheelEvent
    // through the constructor's connection. Up gives -1 with Ctrl, so the vertical scale row steps
    // down; Right gives +1 with Alt, so the horizontal scale steps up.
    case Qt::Key_Up: emit m_graphic->onWheelEvent(-1, true, false); break;
    case Qt::Key_Down: emit m_graphic->onWheelEvent(1, true, false); break;
    case Qt::Key_Left: emit m_graphic->onWheelEvent(-1, false, true); break;
    case Qt::Key_Right: emit m_graphic->onWheelEvent(1, false, true); break;
    default: decline = false; return;
    }
    decline = true;
}
