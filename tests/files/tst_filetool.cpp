// talvimark-file: info, dump and write as a user runs them, and its errors.
#include "edffixture.h"
#include "files/edfreader.h"
#include "files/textdatafile.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

struct Run
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

Run tool(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral(TALVIMARK_BIN_DIR "/talvimark-file"), args);
    Run r;
    if (!p.waitForFinished(60000))
        return r;
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

} // namespace

class TestFileTool : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void writeInfoDump()
    {
        const QString path = m_dir.filePath("tool.bdf");
        Run r = tool({"write", path, "--channels", "3", "--rate", "128", "--seconds", "2.5", "--signal",
                      "sine", "--annotation", "0.25:first", "--annotation", "1.5:second one"});
        QVERIFY2(r.exitCode == 0, r.err.constData());

        r = tool({"info", path});
        QCOMPARE(r.exitCode, 0);
        const QJsonObject info = QJsonDocument::fromJson(r.out).object();
        QCOMPARE(info.value("format").toString(), QStringLiteral("BDF+C"));
        QCOMPARE(info.value("records").toInt(), 2);
        QCOMPARE(info.value("duration").toDouble(), 2.0);
        QCOMPARE(info.value("recordDuration").toDouble(), 1.0);
        QVERIFY(QDateTime::fromString(info.value("start").toString(), Qt::ISODate).isValid());
        const QJsonArray sigs = info.value("signals").toArray();
        QCOMPARE(sigs.size(), 4);
        QCOMPARE(sigs[1].toObject().value("label").toString(), QStringLiteral("Ch2"));
        QCOMPARE(sigs[1].toObject().value("dimension").toString(), QStringLiteral("uV"));
        QCOMPARE(sigs[1].toObject().value("physicalMin").toDouble(), -32767.0);
        QCOMPARE(sigs[1].toObject().value("digitalMin").toInt(), -32768);
        QCOMPARE(sigs[1].toObject().value("rate").toDouble(), 128.0);
        QCOMPARE(sigs[1].toObject().value("prefilter").toString(), QStringLiteral("0"));
        QVERIFY(sigs[3].toObject().value("annotation").toBool());
        const QJsonArray anns = info.value("annotations").toArray();
        QCOMPARE(anns.size(), 2);
        QCOMPARE(anns[1].toObject().value("onset").toDouble(), 1.5);
        QCOMPARE(anns[1].toObject().value("text").toString(), QStringLiteral("second one"));
        QVERIFY(info.value("warnings").toArray().isEmpty());
        QVERIFY(info.value("patient").toString().startsWith("X X X X"));

        // dump: one column per channel, values as EDFReader returns them.
        EDFReader reader(path);
        QVERIFY(reader.open());
        r = tool({"dump", path, "--start", "0.5", "--end", "1.5"});
        QCOMPARE(r.exitCode, 0);
        const QList<QByteArray> lines = r.out.trimmed().split('\n');
        QCOMPARE(lines.size(), 1 + 128);
        QCOMPARE(lines[0], QByteArray("time,Ch1,Ch2,Ch3"));
        const QList<QByteArray> row = lines[1].split(',');
        QCOMPARE(row[0].toDouble(), 0.5);
        for (int c = 0; c < 3; ++c)
            QVERIFY(qAbs(row[c + 1].toDouble() - reader.getChannelData(c, 64, 1).value(0)) < 1e-6);

        r = tool({"dump", path, "--format", "json", "--end", "0.1"});
        QCOMPARE(r.exitCode, 0);
        const QJsonObject j = QJsonDocument::fromJson(r.out).object();
        QCOMPARE(j.value("rate").toDouble(), 128.0);
        QCOMPARE(j.value("channels").toArray().size(), 3);
        QCOMPARE(j.value("data").toArray()[2].toArray().size(), 12);
        QVERIFY(qAbs(j.value("data").toArray()[2].toArray()[5].toDouble() -
                     reader.getChannelData(2, 5, 1).value(0)) < 1e-6);
    }

    void dumpShowsGaps()
    {
        EdfFixture f;
        f.reserved = "EDF+D";
        FixtureSignal s("X");
        s.samplesPerRecord = 2;
        FixtureSignal a("EDF Annotations");
        a.annotation = true;
        a.samplesPerRecord = 10;
        f.signalList = {s, a};
        f.digital = {{{1, 2}, {}}, {{3, 4}, {}}};
        f.tals = {{{}, EdfFixture::tal(0)}, {{}, EdfFixture::tal(10)}};
        const QString path = m_dir.filePath("gap.edf");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(f.build());
        file.close();
        const Run r = tool({"dump", path});
        QCOMPARE(r.exitCode, 0);
        const QList<QByteArray> lines = r.out.trimmed().split('\n');
        QCOMPARE(lines.size(), 5);
        QVERIFY(lines[2].startsWith("0.5,"));
        QVERIFY(lines[3].startsWith("10,"));
        QVERIFY(r.err.contains("gap"));
    }

    void dumpTextDataFile()
    {
        const QString path = m_dir.filePath("t.tdf");
        {
            TextDataFile f(path);
            QVERIFY(f.openForWrite({"A", "B"}, 4));
            QVERIFY(f.writeMultiSamples({{1, 2, 3, 4, 5}, {-1, -2, -3, -4, -5}}));
            f.close();
        }
        const Run r = tool({"dump", path, "--start", "0.5"});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.out, QByteArray("time,A,B\n0.5,3,-3\n0.75,4,-4\n1,5,-5\n"));
    }

    void errors_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("no command") << QStringList();
        QTest::newRow("unknown command") << QStringList{"frobnicate", "x"};
        QTest::newRow("missing file") << QStringList{"info", "/nonexistent/x.edf"};
        QTest::newRow("not an EDF file") << QStringList{"info", "@garbage"};
        QTest::newRow("dump bad format") << QStringList{"dump", "@garbage", "--format", "xml"};
        QTest::newRow("dump bad start") << QStringList{"dump", "@garbage", "--start", "soon"};
        QTest::newRow("dump unknown option") << QStringList{"dump", "@garbage", "--fast", "1"};
        QTest::newRow("write no channels")
            << QStringList{"write", "@out.edf", "--rate", "100", "--seconds", "1"};
        QTest::newRow("write bad rate")
            << QStringList{"write", "@out.edf", "--channels", "2", "--rate", "0", "--seconds", "1"};
        QTest::newRow("write bad suffix")
            << QStringList{"write", "@out.txt", "--channels", "2", "--rate", "100", "--seconds", "1"};
        QTest::newRow("write bad signal") << QStringList{
            "write", "@out.edf", "--channels", "2", "--rate", "100", "--seconds", "1", "--signal", "chirp"};
        QTest::newRow("write bad annotation")
            << QStringList{"write",     "@out.edf", "--channels",   "2",      "--rate", "100",
                           "--seconds", "1",        "--annotation", "later:x"};
    }

    void errors()
    {
        QFETCH(QStringList, args);
        QFile garbage(m_dir.filePath("garbage"));
        QVERIFY(garbage.open(QIODevice::WriteOnly));
        garbage.write(QByteArray(300, 'z'));
        garbage.close();
        for (QString& a : args)
            if (a.startsWith('@'))
                a = m_dir.filePath(a.mid(1));
        const Run r = tool(args);
        QCOMPARE(r.exitCode, 2);
        QVERIFY(r.out.isEmpty());
        QCOMPARE(r.err.count('\n'), 1);
        QVERIFY(r.err.startsWith("talvimark-file: "));
    }
};

QTEST_GUILESS_MAIN(TestFileTool)
#include "tst_filetool.moc"
