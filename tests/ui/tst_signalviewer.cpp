// The trace view bound to the view settings: settings reach the graphic, the wheel and
// Ctrl+arrows step the scale rows (and through them the settings), blocks of the wrong width
// are dropped, and the raw-graphic row follows antialiasing.
#include "infra/settings/talvimarksettings.h"
#include "ui/settings/basepropertyview.h"
#include "ui/settings/propertylistcontrol.h"
#include "ui/trace/signalgraphic.h"
#include "ui/trace/signalviewerwidget.h"
#include "ui/trace/tracegeometry.h"

#include <QLabel>
#include <QtTest>

// Each test builds fresh TalvimarkSettings and a SignalViewerWidget on them, so the settings start
// from their defaults.
class TestSignalViewer : public QObject
{
    Q_OBJECT
private slots:
    void settingsReachTheGraphic();
    void wheelStepsTheScaleRows_data();
    void wheelStepsTheScaleRows();
    void ctrlArrowsOnlyWhileShown();
    void blockOfOtherWidthIsDropped();
    void rawGraphicRowFollowsAntialiasing();
};

void TestSignalViewer::settingsReachTheGraphic()
{
    TalvimarkSettings settings;
    SignalViewerWidget viewer(&settings);
    SignalGraphic* g = viewer.graphic();
    g->setPixelsPerCentimetre(40.0);
    settings.setVisualYScale(20.0);
    // A VisualYScale of 20 uV/mm reaches the graphic as the pixels per microvolt TraceGeometry
    // derives from 40 px/cm and 20.
    QVERIFY(qFuzzyCompare(g->pixelsPerMicrovolt(), TraceGeometry::pixelsPerMicrovolt(40.0, 20.0)));
    viewer.setSamplingRate(250.0f);
    settings.setVisualXSeconds(50.0);
    // 50 mm/s is 5 cm, or 200 px at 40 px/cm, per second; spread over 250 samples per second that
    // gives 0.8 px per sample.
    QVERIFY(qFuzzyCompare(g->pixelsPerSample(), 50 * 0.1 * 40.0 / 250.0));
    // The rows are offered although "AdvancedSettings" (their binding on the settings page) is off.
    QVERIFY(!settings.getAdvancedSettings());
    QVERIFY(viewer.scaleRows()->isItemShown("VisualXSeconds"));
    // The header label is found by its object name.
    QCOMPARE(viewer.scaleRows()
                 ->getWidgetInfo("VisualXSeconds")
                 .header->findChild<QLabel*>("propertyHeaderLabel")
                 ->text(),
             QStringLiteral("Horizontal scale"));
}

void TestSignalViewer::wheelStepsTheScaleRows_data()
{
    QTest::addColumn<int>("delta");
    QTest::addColumn<bool>("ctrl");
    QTest::addColumn<bool>("alt");
    QTest::addColumn<double>("yScale");
    QTest::addColumn<double>("xScale");
    // From 50 uV/mm and 30 mm/s; the steps are 10 uV/mm and 5 mm/s.
    QTest::newRow("ctrl up") << 120 << true << false << 60.0 << 30.0;
    QTest::newRow("ctrl down") << -120 << true << false << 40.0 << 30.0;
    QTest::newRow("alt up") << 120 << false << true << 50.0 << 35.0;
    QTest::newRow("alt down") << -1 << false << true << 50.0 << 25.0;
    QTest::newRow("ctrl wins over alt") << 1 << true << true << 60.0 << 30.0;
    QTest::newRow("no modifier") << 120 << false << false << 50.0 << 30.0;
}

void TestSignalViewer::wheelStepsTheScaleRows()
{
    QFETCH(int, delta);
    QFETCH(bool, ctrl);
    QFETCH(bool, alt);
    QFETCH(double, yScale);
    QFETCH(double, xScale);
    TalvimarkSettings settings;
    settings.setVisualYScale(50.0);
    SignalViewerWidget viewer(&settings);
    // The graphic's wheel signal is emitted directly, so no real wheel event is needed.
    emit viewer.graphic()->onWheelEvent(delta, ctrl, alt);
    QCOMPARE(settings.getVisualYScale(), yScale);
    QCOMPARE(settings.getVisualXSeconds(), xScale);
}

void TestSignalViewer::ctrlArrowsOnlyWhileShown()
{
    TalvimarkSettings settings;
    settings.setVisualYScale(50.0);
    SignalViewerWidget viewer(&settings);
    bool decline = true;
    // decline is written on every call: true only when the viewer takes the key. While hidden it
    // takes none and leaves the settings alone.
    viewer.onKeyPressed(Qt::Key_Up, true, false, decline);
    QVERIFY(!decline); // hidden: not ours
    QCOMPARE(settings.getVisualYScale(), 50.0);

    viewer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&viewer));
    viewer.onKeyPressed(Qt::Key_Up, true, false, decline);
    QVERIFY(decline);
    // Ctrl+Up lowers uV/mm by one step, 50 to 40; Ctrl+Right raises VisualXSeconds from its
    // default 30 to 35.
    QCOMPARE(settings.getVisualYScale(), 40.0); // Ctrl+Up enlarges the traces
    viewer.onKeyPressed(Qt::Key_Right, true, false, decline);
    QCOMPARE(settings.getVisualXSeconds(), 35.0);
    viewer.onKeyPressed(Qt::Key_Up, false, false, decline);
    QVERIFY(!decline);
    viewer.onKeyPressed(Qt::Key_A, true, false, decline);
    QVERIFY(!decline);
    QCOMPARE(settings.getVisualYScale(), 40.0);
}

void TestSignalViewer::blockOfOtherWidthIsDropped()
{
    TalvimarkSettings settings;
    SignalViewerWidget viewer(&settings);
    viewer.setSamplingRate(250.0f);
    viewer.setChannels({"O1", "O2"});
    // A block with three rows for two channels is dropped whole, leaving nothing pending; the
    // matching two-row block queues its 10 samples.
    viewer.addData(QVector<QVector<float>>(3, QVector<float>(10, 1.0f)));
    QCOMPARE(viewer.graphic()->pendingCount(0), 0);
    viewer.addData(QVector<QVector<float>>(2, QVector<float>(10, 1.0f)));
    QCOMPARE(viewer.graphic()->pendingCount(0), 10);
}

void TestSignalViewer::rawGraphicRowFollowsAntialiasing()
{
    TalvimarkSettings settings;
    settings.setVisualAntialiasing(true);
    SignalViewerWidget viewer(&settings);
    QVERIFY(!viewer.viewRows()->isItemShown("VisualRawGraphicMode"));
    settings.setVisualAntialiasing(false);
    // The row follows the setter at once, shown only while antialiasing is off.
    QVERIFY(viewer.viewRows()->isItemShown("VisualRawGraphicMode"));
}

QTEST_MAIN(TestSignalViewer)
#include "tst_signalviewer.moc"
