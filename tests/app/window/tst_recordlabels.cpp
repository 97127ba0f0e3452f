// Record labels: the setting's text format (keys given, defaulted, repeated or unusable, the
// limit of ten) and the panel putting a label into a running record, by button and by Ctrl+key,
// but never outside a record.
#include "app/window/recordlabels.h"
#include "app/window/recordlabelspanel.h"
#include "core/deredocore.h"
#include "devices/generatorvirtualdevice.h"
#include "infra/settings/talvimarksettings.h"
#include "infra/settings/virtualdevicessettings.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// Registers the label vector with Qt's meta-type system so QTest::addColumn and QFETCH can carry
// it as a data-driven column.
Q_DECLARE_METATYPE(QVector<RecordLabel>)

namespace {
// Builds the expected labels in order from (key, text) pairs. Keys are Latin-1 characters and
// texts UTF-8, so each row reads like the setting text it describes.
QVector<RecordLabel> labels(std::initializer_list<std::pair<char, const char*>> list)
{
    QVector<RecordLabel> out;
    for (const auto& item : list)
        out << RecordLabel{QChar::fromLatin1(item.first), QString::fromUtf8(item.second)};
    return out;
}
} // namespace

class TestRecordLabels : public QObject
{
    Q_OBJECT
private slots:
    // Each row pairs a setting text with the labels it must yield. The rows show the rules: a
    // plain line takes the lowest free key in the order 1..9 then 0, a lower-case key comes back
    // upper-case, and a repeated or unusable key falls back to a free digit. For example,
    // "5\tA\n5\tB" gives 5 for A and 1 for B.
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVector<RecordLabel>>("expected");
        QTest::newRow("empty") << "" << QVector<RecordLabel>{};
        QTest::newRow("plain lines take 1, 2, ...") << "Eyes closed\n\nEyes open\n"
                                                    << labels({{'1', "Eyes closed"}, {'2', "Eyes open"}});
        QTest::newRow("explicit keys, lower case")
            << "e\tEyes\n1\tBlink" << labels({{'E', "Eyes"}, {'1', "Blink"}});
        // The plain line A comes first but gets 2, because B's explicit key 1 is set aside before
        // free keys are handed out. The output still keeps the order of the lines.
        QTest::newRow("a plain line skips a taken key") << "A\n1\tB" << labels({{'2', "A"}, {'1', "B"}});
        QTest::newRow("repeated key") << "5\tA\n5\tB" << labels({{'5', "A"}, {'1', "B"}});
        QTest::newRow("unusable key") << "%\tA\nab\tB" << labels({{'1', "A"}, {'2', "B"}});
        QTest::newRow("windows line ends") << "x\tA\r\nB\r\n" << labels({{'X', "A"}, {'1', "B"}});
        // A key with empty text yields no label, so its key stays free and the following plain
        // line B takes 1.
        QTest::newRow("key without text") << "1\t\nB" << labels({{'1', "B"}});
        // With eleven plain lines, the tenth takes key 0 and the eleventh is dropped.
        QTest::newRow("only ten") << "a\nb\nc\nd\ne\nf\ng\nh\ni\nj\nk"
                                  << labels({{'1', "a"},
                                             {'2', "b"},
                                             {'3', "c"},
                                             {'4', "d"},
                                             {'5', "e"},
                                             {'6', "f"},
                                             {'7', "g"},
                                             {'8', "h"},
                                             {'9', "i"},
                                             {'0', "j"}});
    }
    // Parses the row's text, then checks that serializing the result and parsing it again gives
    // the same labels, keys and order included.
    void parse()
    {
        QFETCH(QString, text);
        QFETCH(QVector<RecordLabel>, expected);
        const QVector<RecordLabel> parsed = RecordLabels::parse(text);
        QCOMPARE(parsed, expected);
        // What is written back reads the same.
        QCOMPARE(RecordLabels::parse(RecordLabels::serialize(parsed)), expected);
    }

    void keyText()
    {
        QCOMPARE(RecordLabels::keyText(QLatin1Char('7')), QStringLiteral("Ctrl+7"));
        // With all ten keys taken, freeKey returns a null QChar.
        QVERIFY(RecordLabels::freeKey(RecordLabels::parse("a\nb\nc\nd\ne\nf\ng\nh\ni\nj")).isNull());
    }

    // Labels reach the running record as annotations (button and Ctrl+key), and nothing happens
    // outside a record.
    void annotatesRunningRecord()
    {
        // The temporary directory holds both settings files and the engine's data folder.
        QTemporaryDir dir;
        TalvimarkSettings settings(dir.filePath(QStringLiteral("Settings.xml")));
        VirtualDevicesSettings virtualDevices(dir.filePath(QStringLiteral("VirtualDevices.xml")));
        // Enabling virtual devices lets the device search offer a generator with the channels O1
        // and O2.
        virtualDevices.setIsEnabled(true);
        virtualDevices.setGeneratorChannelNames(QStringLiteral("O1,O2"));
        virtualDevices.setSignalType(GeneratorTypes::Saw);
        settings.setRecordLabels(QStringLiteral("Eyes closed\nq\tBlink"));
        DeredoCore engine;
        engine.setVirtualDeviceSettings(&virtualDevices);
        engine.setDataFolder(dir.path() + QLatin1Char('/'));

        // The panel takes its labels from the settings: "Eyes closed" on Ctrl+1 and "Blink" on
        // Ctrl+Q.
        RecordLabelsPanel panel(&settings);
        panel.setEngine(&engine);
        QCOMPARE(panel.labels().size(), 2);
        QCOMPARE(panel.labelButton(0)->text(), QStringLiteral("Ctrl+1  Eyes closed"));
        QVERIFY(!panel.labelButton(0)->isEnabled());
        // The spy is made before any key press, so presses made outside a record would also be
        // counted.
        QSignalSpy annotations(&engine, &DeredoCore::newAnnotation);
        // Passed by reference to onKeyPressed; its value is never checked here.
        bool decline = false;
        panel.onKeyPressed(Qt::Key_1, true, false, decline);
        QVERIFY(!panel.trigger(QLatin1Char('1')));

        engine.startDeviceSearch();
        DeviceInfo generator;
        for (const DeviceInfo& info : engine.getFoundDevices())
            if (info.name.contains(QLatin1String("Generator")))
                generator = info;
        // Starts the generator with an empty montage and -1 as the last argument.
        QVERIFY(engine.startDevice(generator, {}, -1));
        engine.startRecord();
        // Polls with event processing until the panel reports a running record; only then are the
        // buttons enabled.
        QTRY_VERIFY(panel.isRecording());
        QVERIFY(panel.labelButton(1)->isEnabled());

        panel.labelButton(0)->click();
        QTRY_COMPARE(annotations.count(), 1);
        // The first argument of each newAnnotation signal is the label text.
        QCOMPARE(annotations.at(0).at(0).toString(), QStringLiteral("Eyes closed"));
        panel.onKeyPressed(Qt::Key_Q, true, false, decline);
        QTRY_COMPARE(annotations.count(), 2);
        QCOMPARE(annotations.at(1).at(0).toString(), QStringLiteral("Blink"));
        panel.onKeyPressed(Qt::Key_Q, false, false, decline); // without Ctrl: not a label key
        panel.onKeyPressed(Qt::Key_2, true, false, decline);  // no label has 2
        // Delivers anything the two ignored presses may have posted before the count is checked.
        QCoreApplication::sendPostedEvents();
        QCOMPARE(annotations.count(), 2);

        engine.stopRecord();
        QTRY_VERIFY(!panel.isRecording());
        // Once the record has stopped, trigger refuses even a key that has a label.
        QVERIFY(!panel.trigger(QLatin1Char('Q')));
        engine.stopDevice();
    }

    // Adding and removing labels writes the setting; the eleventh is refused.
    void editing()
    {
        QTemporaryDir dir;
        TalvimarkSettings settings(dir.filePath(QStringLiteral("Settings.xml")));
        RecordLabelsPanel panel(&settings);
        // The first ten adds take keys 1..9 and then 0; the eleventh is refused, so L9 ends last
        // with key 0.
        for (int i = 0; i < 11; ++i) {
            panel.newLabelEdit()->setText(QStringLiteral("L%1").arg(i));
            panel.addLabel();
        }
        QCOMPARE(panel.labels().size(), RecordLabels::MaxLabels);
        QVERIFY(!panel.addButton()->isEnabled());
        QCOMPARE(RecordLabels::parse(settings.getRecordLabels()).size(), RecordLabels::MaxLabels);
        QCOMPARE(panel.labels().last(), (RecordLabel{QLatin1Char('0'), QStringLiteral("L9")}));
        // Removing index 0 drops L0, writes the setting at once, and frees a place, so the add
        // button is enabled again.
        panel.removeLabel(0);
        QCOMPARE(RecordLabels::parse(settings.getRecordLabels()).first().text, QStringLiteral("L1"));
        QVERIFY(panel.addButton()->isEnabled());
        // An index out of range leaves the labels unchanged.
        panel.removeLabel(42); // ignored
        QCOMPARE(panel.labels().size(), RecordLabels::MaxLabels - 1);
    }
};

QTEST_MAIN(TestRecordLabels)
#include "tst_recordlabels.moc"
