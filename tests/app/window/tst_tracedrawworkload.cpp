// The trace drawing as a workload of the machine measurement: it really draws every channel
// through the live trace view (a workload that draws nothing would make every machine look fast),
// its cost counts, the cache is not reused once the drawing joins the engine pipeline, and the
// device estimate is bounded by the slower workload, whichever it is.
#include "app/model/pipelineworkload.h"
#include "app/window/tracedrawworkload.h"
#include "infra/equipment/machinebenchmark.h"
#include "ui/trace/signalgraphic.h"

#include <QApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

class TestTraceDrawWorkload : public QObject
{
    Q_OBJECT
private slots:
    void drawsEveryChannel();
    void reportsPositiveCost();
    void joinsTheCachedMeasurement();
    void estimateBoundedBySlowerWorkload_data();
    void estimateBoundedBySlowerWorkload();
};

void TestTraceDrawWorkload::drawsEveryChannel()
{
    TraceDrawWorkload workload;
    workload.runOneDeviceSecond();
    const QImage before = workload.view().composedImage();
    QCOMPARE(before.size(), QSize(TraceDrawWorkload::Width, TraceDrawWorkload::Height));
    const quint64 framesBefore = workload.view().framesDrawn();
    workload.runOneDeviceSecond();
    // Every block becomes a frame: none is held back as too short to draw.
    QCOMPARE(workload.view().framesDrawn() - framesBefore, quint64(TraceDrawWorkload::FramesPerSecond));

    // The second sweep second lies to the right of the first: count the pixels it changed in
    // each channel's lane.
    const QImage after = workload.view().composedImage();
    QCOMPARE(after.size(), before.size());
    const double lane = double(after.height()) / TraceDrawWorkload::Channels;
    for (int c = 0; c < TraceDrawWorkload::Channels; ++c) {
        int changed = 0;
        const int top = int(c * lane + 1), bottom = int((c + 1) * lane - 1);
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < after.width(); ++x)
                changed += after.pixel(x, y) != before.pixel(x, y);
        // At 30 mm/s one second is over a hundred pixels wide on this grid.
        QVERIFY2(changed > 100, qPrintable(QStringLiteral("lane %1: %2 pixels").arg(c).arg(changed)));
    }
}

void TestTraceDrawWorkload::reportsPositiveCost()
{
    MachineBenchmark benchmark(QString(), QStringLiteral("1"));
    QVERIFY(TraceDrawWorkload::addTo(benchmark));
    const MachineBenchmark::Result result = benchmark.measure(50);
    QVERIFY(result.valid);
    QVERIFY(result.secondsPerDevice > 0.0);
    QVERIFY(result.devices < MachineBenchmark::MaxDevices);
}

// A cache written by a start without the drawing must not stand for a start with it.
void TestTraceDrawWorkload::joinsTheCachedMeasurement()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString cache = dir.filePath(QStringLiteral("bench.json"));
    MachineBenchmark::Workload cheap = [] {};
    {
        MachineBenchmark pipelineOnly(cache, QStringLiteral("1"));
        pipelineOnly.addWorkload(QStringLiteral("engine pipeline"), cheap);
        QVERIFY(pipelineOnly.run(10).valid);
        QVERIFY(pipelineOnly.run(10).fromCache);
    }
    MachineBenchmark both(cache, QStringLiteral("1"));
    both.addWorkload(QStringLiteral("engine pipeline"), cheap);
    QVERIFY(TraceDrawWorkload::addTo(both));
    const MachineBenchmark::Result first = both.run(50);
    QVERIFY(first.valid);
    QVERIFY(!first.fromCache);
    QVERIFY(first.secondsPerDevice > 0.0);
    QVERIFY(both.run(50).fromCache);
}

void TestTraceDrawWorkload::estimateBoundedBySlowerWorkload_data()
{
    QTest::addColumn<int>("pipelineMs");
    QTest::addColumn<int>("drawingMs");
    QTest::newRow("drawing slower") << 4 << 40;
    QTest::newRow("pipeline slower") << 40 << 4;
    QTest::newRow("both equal") << 20 << 20;
}

// The real workloads run, but time is the test's: each costs exactly what the row says.
void TestTraceDrawWorkload::estimateBoundedBySlowerWorkload()
{
    QFETCH(int, pipelineMs);
    QFETCH(int, drawingMs);
    qint64 now = 0;
    PipelineWorkload pipeline;
    TraceDrawWorkload drawing;
    MachineBenchmark benchmark(QString(), QStringLiteral("1"));
    benchmark.setClock([&now] { return now; });
    benchmark.addWorkload(QStringLiteral("engine pipeline"), [&] {
        pipeline.runOneDeviceSecond();
        now += qint64(pipelineMs) * 1000000;
    });
    benchmark.addWorkload(QStringLiteral("trace drawing"), [&] {
        drawing.runOneDeviceSecond();
        now += qint64(drawingMs) * 1000000;
    });
    const MachineBenchmark::Result result = benchmark.measure(300);
    QVERIFY(result.valid);
    const int slower = MachineBenchmark::devicesFor(std::max(pipelineMs, drawingMs) / 1000.0);
    const int faster = MachineBenchmark::devicesFor(std::min(pipelineMs, drawingMs) / 1000.0);
    QVERIFY2(result.devices <= slower, qPrintable(QStringLiteral("%1 > %2").arg(result.devices).arg(slower)));
    QVERIFY(result.devices < faster);
    QVERIFY(result.devices >= 1);
}

QTEST_MAIN(TestTraceDrawWorkload)
#include "tst_tracedrawworkload.moc"
