// The generator panel: the generator's rows of the settings editor (and only those), edits in
// them written through the settings into the settings file, and changes made elsewhere shown.
#include "infra/settings/virtualdevicessettings.h"
#include "ui/panels/generatorpanel.h"
#include "ui/settings/doublepropertyview.h"
#include "ui/settings/enumpropertyview.h"
#include "ui/settings/intpropertyview.h"
#include "ui/settings/propertylistcontrol.h"
#include "ui/settings/stringpropertyview.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLineEdit>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

// Tests of a GeneratorPanel built over VirtualDevicesSettings: which rows it lists, that editing a
// row stores the value, and that changes made through the settings reach its editors.
class TestGeneratorPanel : public QObject
{
    Q_OBJECT
private slots:
    void showsGeneratorRowsOnly()
    {
        VirtualDevicesSettings settings;
        GeneratorPanel panel(&settings);
        const QStringList rows = panel.list()->propertyNames();
        QCOMPARE(rows.first(), QStringLiteral("SignalType"));
        for (const char* name : {"GeneratorSamplingRate", "GeneratorAmplitude", "GeneratorBaseFrequency",
                                 "GeneratorSecondFrequency", "GeneratorFrequencyIncrement", "GeneratorECGbpm",
                                 "GeneratorECGHRV", "GeneratorChannelNames"})
            QVERIFY2(rows.contains(name), name);
        QVERIFY(!rows.contains("EDFPath"));   // the player's, not the generator's
        QVERIFY(!rows.contains("IsEnabled")); // never shown
        // SignalType plus the eight generator rows checked above make nine, so this count catches
        // any extra row that the contains checks alone would miss.
        QCOMPARE(rows.size(), 9);
    }

    // Each kind of editor on the panel writes its edit through the settings, which store it.
    void editsWriteBack_data()
    {
        // Each row gives a property name, the text to enter in its editor, and the XML element
        // expected in the saved file.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("stored");
        QTest::newRow("signal type") << "SignalType"
                                     << "DoubleSine"
                                     << "<SignalType>DoubleSine</SignalType>";
        QTest::newRow("sampling rate") << "GeneratorSamplingRate"
                                       << "250"
                                       << "<GeneratorSamplingRate>250</GeneratorSamplingRate>";
        QTest::newRow("amplitude") << "GeneratorAmplitude"
                                   << "75.5"
                                   << "<GeneratorAmplitude>75.5</GeneratorAmplitude>";
        QTest::newRow("channel names") << "GeneratorChannelNames"
                                       << "Fp1,Fp2"
                                       << "<GeneratorChannelNames>Fp1,Fp2</GeneratorChannelNames>";
    }
    void editsWriteBack()
    {
        QFETCH(QString, name);
        QFETCH(QString, value);
        QFETCH(QString, stored);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath("VirtualDevices.xml");
        // The settings sit on a file in a temporary directory so the saved text can be read back
        // below; no save is called here, so the edit itself must cause the write.
        VirtualDevicesSettings settings(path);
        GeneratorPanel panel(&settings);
        // The default must differ from the new value, otherwise an editor that writes nothing
        // would still pass.
        QVERIFY(settings.getTextValue(name) != value);
        BasePropertyView* editor = panel.list()->editor(name);
        QVERIFY(editor);
        // Drives the widget inside each editor kind as a user would; an editor of any other class
        // fails the test with its class name.
        if (auto* e = qobject_cast<EnumPropertyView*>(editor)) {
            // findData looks up the item whose data equals the text, such as DoubleSine; if there
            // is none it returns -1 and the combo ends up with no selection, which fails the
            // comparison below.
            e->comboBox()->setCurrentIndex(e->comboBox()->findData(value));
        } else if (auto* i = qobject_cast<IntPropertyView*>(editor)) {
            i->spinBox()->setValue(value.toInt());
        } else if (auto* d = qobject_cast<DoublePropertyView*>(editor)) {
            d->spinBox()->setValue(value.toDouble());
        } else if (auto* s = qobject_cast<StringPropertyView*>(editor)) {
            s->lineEdit()->setText(value);
            // setText alone does not emit editingFinished, so the signal is emitted by hand to
            // stand for the user leaving the field.
            emit s->lineEdit()->editingFinished();
        } else {
            QFAIL(editor->metaObject()->className());
        }
        QCOMPARE(settings.getTextValue(name), value);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The raw file text must hold the exact element, such as
        // <GeneratorAmplitude>75.5</GeneratorAmplitude>, so the number is written with no extra
        // digits.
        QVERIFY2(QString::fromUtf8(file.readAll()).contains(stored), qPrintable(stored));
    }

    // The API or the settings page changes the generator: the panel shows it, and the rows
    // bound to the signal type follow.
    void followsChangesMadeElsewhere()
    {
        VirtualDevicesSettings settings;
        GeneratorPanel panel(&settings);
        // Set through the typed setter, not the panel, and checked with no turn of the event loop
        // in between, so the editor must update directly.
        settings.setGeneratorAmplitude(1234.5f);
        auto* amplitude = qobject_cast<DoublePropertyView*>(panel.list()->editor("GeneratorAmplitude"));
        QVERIFY(amplitude);
        QCOMPARE(amplitude->spinBox()->value(), 1234.5);

        // Switching to ECG must show the ECG rows and hide the base-frequency row; switching back
        // to Sine must reverse both.
        QVERIFY(settings.setTextValue("SignalType", "ECG"));
        QVERIFY(panel.list()->isItemShown("GeneratorECGbpm"));
        QVERIFY(!panel.list()->isItemShown("GeneratorBaseFrequency"));
        QVERIFY(settings.setTextValue("SignalType", "Sine"));
        QVERIFY(!panel.list()->isItemShown("GeneratorECGbpm"));
        QVERIFY(panel.list()->isItemShown("GeneratorBaseFrequency"));
    }
};

// QTEST_MAIN rather than a GUI-less main, because the panel builds widgets and needs a
// QApplication.
QTEST_MAIN(TestGeneratorPanel)
#include "tst_generatorpanel.moc"
