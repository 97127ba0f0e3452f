// The generated settings editor: which editor each kind of property gets, edits written back
// through the settings (and saved), the default button, and rows shown or hidden by bindings.
#include "infra/settings/metadescription.h"
#include "infra/settings/talvimarksettings.h"
#include "infra/settings/virtualdevicessettings.h"
#include "ui/settings/basepropertyview.h"
#include "ui/settings/doublepropertyview.h"
#include "ui/settings/doublespinboxwithsuggestions.h"
#include "ui/settings/dualdoublespinbox.h"
#include "ui/settings/enumpropertyview.h"
#include "ui/settings/propertyeditorrules.h"
#include "ui/settings/propertylistcontrol.h"
#include "ui/settings/propertytabwidget.h"
#include "ui/settings/propertyviewfactory.h"
#include "ui/settings/specialpropertyview.h"

#include <QColor>
#include <QComboBox>
#include <QDate>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QMenu>
#include <QPointF>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <memory>

// Property types the application settings do not use, to reach the remaining editor rules.
class ShapeSettings : public NTSettings
{
    Q_OBJECT
public:
    // Every setting below carries Category "Shape", so the PropertyListControl built for "Shape"
    // in editorsForDeclaredTypes gets a row for each one; Origin's default (1.5, 2.5) and Corner's
    // (3, 4) are the values that test reads back.
    ShapeSettings() : NTSettings(QString(), false) {}
    NT_SETTING(QPointF, Origin, QPointF(1.5, 2.5))
    NT_META(Origin, Category, "Shape")
    NT_SETTING(QPoint, Corner, QPoint(3, 4))
    NT_META(Corner, Category, "Shape")
    NT_SETTING(QColor, Tint, QColor("#ff0000"))
    NT_META(Tint, Category, "Shape")
    NT_SETTING(QDate, Since, QDate())
    NT_META(Since, Category, "Shape")
    NT_SETTING(QString, Note, QString())
    NT_META(Note, Category, "Shape")
    NT_META(Note, Placeholder, "anything")
};

// Qt Test runs each private slot as one test; a slot with a _data twin runs once per row the twin
// adds, and QFETCH reads that row's columns by name.
class TestPropertyEditor : public QObject
{
    Q_OBJECT
private slots:
    void rules_data();
    void rules();
    void bindingValues_data();
    void bindingValues();
    void editorsForDeclaredTypes();
    void editWritesThroughSettings();
    void defaultButtonRestoresDefault();
    void advancedSettingsShowsDataProcessingTab();
    void generatorRowsFollowSignalType_data();
    void generatorRowsFollowSignalType();
};

// Each row gives a declared type name, a hint string and the enum flag, then the editor kind name
// and column span that PropertyEditorRules::choose must return. The rows come in pairs that pin
// down how hints match: the folder hint matches in any case, a slider hint must match exactly
// (SliderX falls back to the int editor), StringList applies only to QString, and a hint is chosen
// before the enum flag.
void TestPropertyEditor::rules_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<bool>("isEnum");
    QTest::addColumn<QString>("editor");
    QTest::addColumn<int>("span");
    // A PickFile hint carries its file filter after the colon; the picker still spans two columns,
    // as a text editor does.
    QTest::newRow("file picker") << "QString"
                                 << "PickFile:*.edf *.bdf" << false << "SpecialPropertyView" << 2;
    QTest::newRow("folder picker, any case") << "QString"
                                             << "pickfolder" << false << "SpecialPropertyView" << 2;
    QTest::newRow("multiline") << "QString"
                               << "Multiline" << false << "MultilinePropertyView" << 2;
    QTest::newRow("hint before enum") << "Language"
                                      << "Multiline" << true << "MultilinePropertyView" << 2;
    QTest::newRow("slider") << "int"
                            << "slider" << false << "SliderPropertyView" << 1;
    QTest::newRow("slider must equal") << "int"
                                       << "SliderX" << false << "IntPropertyView" << 1;
    QTest::newRow("enum string list") << "int"
                                      << "EnumStringList" << false << "EnumStringListPropertyView" << 1;
    QTest::newRow("string list on text") << "QString"
                                         << "StringList" << false << "EnumStringListPropertyView" << 1;
    QTest::newRow("string list needs text") << "int"
                                            << "StringList" << false << "IntPropertyView" << 1;
    QTest::newRow("range") << "QString"
                           << "Range" << false << "DualDoubleSpinBox" << 1;
    QTest::newRow("enum") << "TalvimarkLanguage"
                          << "" << true << "EnumPropertyView" << 1;
    QTest::newRow("point f") << "QPointF"
                             << "" << false << "DualDoubleSpinBox" << 1;
    QTest::newRow("point") << "QPoint"
                           << "" << false << "DualDoubleSpinBox" << 1;
    QTest::newRow("bool") << "bool"
                          << "" << false << "BoolPropertyView" << 1;
    QTest::newRow("int") << "int"
                         << "" << false << "IntPropertyView" << 1;
    // qint64 gets the int editor, so an integer type is recognised by containing "int" rather than
    // by an exact name.
    QTest::newRow("qint64 contains int") << "qint64"
                                         << "" << false << "IntPropertyView" << 1;
    QTest::newRow("date") << "QDate"
                          << "" << false << "DatePropertyView" << 1;
    QTest::newRow("date-time") << "QDateTime"
                               << "" << false << "DatePropertyView" << 1;
    QTest::newRow("float") << "float"
                           << "" << false << "DoublePropertyView" << 1;
    QTest::newRow("double") << "double"
                            << "" << false << "DoublePropertyView" << 1;
    QTest::newRow("colour") << "QColor"
                            << "" << false << "ColorPropertyView" << 1;
    // A plain QString spans two columns, taking the default-button column too, while the non-text
    // types in these rows span one.
    QTest::newRow("string spans two") << "QString"
                                      << "" << false << "StringPropertyView" << 2;
    // A hint that names no rule is ignored, and the choice falls back to the declared type.
    QTest::newRow("unknown hint falls through") << "double"
                                                << "Fancy" << false << "DoublePropertyView" << 1;
}

// Only the kind's name and the span are compared, so kindName must map each kind to the view class
// name written in the data rows.
void TestPropertyEditor::rules()
{
    QFETCH(QString, type);
    QFETCH(QString, hint);
    QFETCH(bool, isEnum);
    QFETCH(QString, editor);
    QFETCH(int, span);
    const PropertyEditorRules::Choice c = PropertyEditorRules::choose(type, hint, isEnum);
    QCOMPARE(PropertyEditorRules::kindName(c.kind), editor);
    QCOMPARE(c.columnSpan, span);
}

// Rows give the setting's current text, a binding expression and whether it holds. A plain value
// holds on equality, and a leading ! negates it. Negated terms joined by | must all hold (Saw
// passes both !Random and !ECG, Random and ECG each fail one), while plain terms joined by | need
// only one. Terms joined by && must also all hold.
void TestPropertyEditor::bindingValues_data()
{
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("holds");
    QTest::newRow("equal") << "true"
                           << "true" << true;
    QTest::newRow("differs") << "false"
                             << "true" << false;
    QTest::newRow("negated, differs") << "Sine"
                                      << "!Random" << true;
    QTest::newRow("negated, equal") << "Random"
                                    << "!Random" << false;
    QTest::newRow("both excluded: first") << "Random"
                                          << "!Random|!ECG" << false;
    QTest::newRow("both excluded: second") << "ECG"
                                           << "!Random|!ECG" << false;
    QTest::newRow("both excluded: other") << "Saw"
                                          << "!Random|!ECG" << true;
    QTest::newRow("either: first") << "DoubleSine"
                                   << "DoubleSine|ModulatedSine" << true;
    QTest::newRow("either: second") << "ModulatedSine"
                                    << "DoubleSine|ModulatedSine" << true;
    QTest::newRow("either: neither") << "Sine"
                                     << "DoubleSine|ModulatedSine" << false;
    QTest::newRow("joined by &&") << "ECG"
                                  << "!Random&&!ECG" << false;
}

// The first argument is the bound setting's current text, the second the binding expression from
// the metadata.
void TestPropertyEditor::bindingValues()
{
    QFETCH(QString, current);
    QFETCH(QString, value);
    QFETCH(bool, holds);
    QCOMPARE(PropertyEditorRules::bindingHolds(current, value), holds);
}

// Views are built from the real metadata of the application settings, then from ShapeSettings for
// the types the application does not declare.
void TestPropertyEditor::editorsForDeclaredTypes()
{
    TalvimarkSettings app;
    QWidget host;
    // getPropertyView returns a raw pointer, kept in a unique_ptr; being declared after host, the
    // view is destroyed before it.
    std::unique_ptr<BasePropertyView> hpf(
        PropertyViewFactory::getPropertyView(app.metaDescription("HPF"), &host));
    auto* dv = qobject_cast<DoublePropertyView*>(hpf.get());
    QVERIFY(dv);
    QCOMPARE(dv->spinBox()->decimals(), 1); // Precision=1
    // HPF's metadata offers seven suggestions and a maximum of 100; editWritesThroughSettings
    // picks one of the same seven from the drop-down.
    QCOMPARE(dv->editor()->suggestions().size(), 7);
    QCOMPARE(dv->spinBox()->maximum(), 100.0);

    std::unique_ptr<BasePropertyView> lang(
        PropertyViewFactory::getPropertyView(app.metaDescription("Language"), &host));
    auto* ev = qobject_cast<EnumPropertyView*>(lang.get());
    QVERIFY(ev);
    QCOMPARE(ev->comboBox()->count(), 2);
    // The combo is compared by item data, not shown text: it starts on the entry holding the
    // setting's value, ru_RU.
    QCOMPARE(ev->comboBox()->currentData().toString(), QStringLiteral("ru_RU"));

    VirtualDevicesSettings virt;
    std::unique_ptr<BasePropertyView> edf(
        PropertyViewFactory::getPropertyView(virt.metaDescription("EDFPath"), &host));
    auto* sv = qobject_cast<SpecialPropertyView*>(edf.get());
    QVERIFY(sv);
    // The file filter from the metadata comes back wrapped in parentheses.
    QCOMPARE(sv->fileFilter(), QStringLiteral("(*.edf *.bdf)"));

    ShapeSettings shapes;
    // The list holds one row per setting in the "Shape" category, and editor(name) returns that
    // row's view.
    PropertyListControl list(&shapes, QStringLiteral("Shape"));
    auto* pointF = qobject_cast<DualDoubleSpinBox*>(list.editor("Origin"));
    auto* point = qobject_cast<DualDoubleSpinBox*>(list.editor("Corner"));
    QVERIFY(pointF && point);
    QCOMPARE(pointF->mode(), DualMode_PointF);
    // A QPointF editor shows decimals and a QPoint editor none; the second spin box holds y, 2.5
    // from Origin's default.
    QVERIFY(pointF->first()->decimals() > 0);
    QCOMPARE(pointF->second()->value(), 2.5);
    QCOMPARE(point->mode(), DualMode_Point);
    QCOMPARE(point->first()->decimals(), 0);
    // The edit writes straight through to the setting: x keeps its default 3 and y becomes 9.
    point->second()->setValue(9);
    QCOMPARE(shapes.getCorner(), QPoint(3, 9));
    // The colour and date views are checked through the meta-object's class name.
    QCOMPARE(QString(list.editor("Tint")->metaObject()->className()), QStringLiteral("ColorPropertyView"));
    QCOMPARE(QString(list.editor("Since")->metaObject()->className()), QStringLiteral("DatePropertyView"));

    // A text without hint takes the editor and the default-button columns.
    auto* grid = qobject_cast<QGridLayout*>(list.layout());
    QVERIFY(grid);
    int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
    // getItemPosition fills all four outputs; only column and columnSpan are compared.
    grid->getItemPosition(grid->indexOf(list.editor("Note")), &row, &column, &rowSpan, &columnSpan);
    QCOMPARE(column, 1);
    QCOMPARE(columnSpan, 2);
    grid->getItemPosition(grid->indexOf(list.editor("Corner")), &row, &column, &rowSpan, &columnSpan);
    QCOMPARE(columnSpan, 1);
}

// The settings are given a file in a temporary directory, so the test can read what was saved and
// the file is removed when dir goes out of scope.
void TestPropertyEditor::editWritesThroughSettings()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("Settings.xml");
    TalvimarkSettings app(path);
    // The spy records each propertyChanged call's arguments; contains({"HPF"}) checks that one
    // call carried exactly the name "HPF".
    QSignalSpy changed(&app, &AbstractSettings::propertyChanged);
    PropertyListControl list(&app, QStringLiteral("2.DataProcessing"));
    auto* hpf = qobject_cast<DoublePropertyView*>(list.editor("HPF"));
    QVERIFY(hpf);

    hpf->spinBox()->setValue(0.5);
    QCOMPARE(app.getHPF(), 0.5f);
    QVERIFY(changed.contains(QVariantList{QStringLiteral("HPF")}));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The file is read right after the edit with no event processing, so the save happens during
    // the edit, with the float written as 0.5.
    QVERIFY(file.readAll().contains("<HPF>0.5</HPF>"));

    // A change made elsewhere (the API, another editor) appears in the editor.
    app.setHPF(4.0f);
    // No event processing runs between the setter and this check, so the editor updates
    // synchronously.
    QCOMPARE(hpf->spinBox()->value(), 4.0);

    // A suggestion picked from the drop-down is a normal edit.
    const QList<QAction*> offered = hpf->editor()->suggestionsButton()->menu()->actions();
    QCOMPARE(offered.size(), 7);
    offered.at(1)->trigger(); // "0.1"
    // The triggered action reaches the setting just as typing would.
    QCOMPARE(app.getHPF(), 0.1f);
}

void TestPropertyEditor::defaultButtonRestoresDefault()
{
    TalvimarkSettings app;
    // LPF is moved off its default of 40 first, so clicking the button has something to restore.
    app.setLPF(30.0f);
    PropertyListControl list(&app, QStringLiteral("2.DataProcessing"));
    BasePropertyView* lpf = list.editor("LPF");
    QVERIFY(lpf);
    QCOMPARE(lpf->defaultButton()->toolTip(), QStringLiteral("Set default to 40"));
    QVERIFY(!lpf->defaultButton()->isHidden());
    // One click restores both the setting and the spin box showing it.
    lpf->defaultButton()->click();
    QCOMPARE(app.getLPF(), 40.0f);
    QCOMPARE(qobject_cast<DoublePropertyView*>(lpf)->spinBox()->value(), 40.0);

    // The tooltip gives the value, not its declaration (a quoted literal, "0.1f").
    PropertyListControl meditation(&app, QStringLiteral("4.Meditation"));
    // A list default is shown as its items joined by commas.
    QCOMPARE(meditation.editor("MeditationChannels")->defaultButton()->toolTip(),
             QStringLiteral("Set default to O1,O2"));

    // "Language" has NoDefault: nothing to restore, so no button.
    PropertyListControl common(&app, QStringLiteral("1.Common"));
    QVERIFY(common.editor("Language")->defaultButton()->isHidden());
}

void TestPropertyEditor::advancedSettingsShowsDataProcessingTab()
{
    TalvimarkSettings app;
    PropertyTabWidget tabs(&app);
    QVERIFY(tabs.categories().contains("2.DataProcessing"));
    QVERIFY(!tabs.categories().contains(QString())); // only NotVisible keys lack a category
    QVERIFY(!tabs.isCategoryShown("2.DataProcessing"));
    QVERIFY(tabs.isCategoryShown("1.Common"));
    PropertyListControl* common = tabs.listControl("1.Common");
    QVERIFY(!common->isItemShown("MultipleDevices"));
    QVERIFY(common->getWidgetInfo("FavoriteDevice").row < 0); // NotVisible: no row at all

    // The spy watches the DataProcessing list only, so the count below covers that list's rows.
    QSignalSpy visibility(tabs.listControl("2.DataProcessing"),
                          &PropertyListControl::propertyVisibilityChanged);
    app.setAdvancedSettings(true);
    QVERIFY(tabs.isCategoryShown("2.DataProcessing"));
    QVERIFY(tabs.listControl("2.DataProcessing")->isItemShown("HPF"));
    // Turning AdvancedSettings on emits propertyVisibilityChanged exactly once on that list, with
    // a positive first argument.
    QCOMPARE(visibility.count(), 1);
    QVERIFY(visibility.first().first().toInt() > 0);
    // Two bindings must both hold.
    QVERIFY(!common->isItemShown("MultipleDevices"));
    // MultipleDevices shows only once both AdvancedSettings and AllowMultipleDevices are true;
    // turning AdvancedSettings off below hides it again although AllowMultipleDevices stays on.
    app.setAllowMultipleDevices(true);
    QVERIFY(common->isItemShown("MultipleDevices"));

    app.setAdvancedSettings(false);
    QVERIFY(!tabs.isCategoryShown("2.DataProcessing"));
    QVERIFY(!common->isItemShown("MultipleDevices"));
}

void TestPropertyEditor::generatorRowsFollowSignalType_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("base");
    QTest::addColumn<bool>("second");
    QTest::addColumn<bool>("ecg");
    QTest::newRow("Sine") << "Sine" << true << false << false;
    QTest::newRow("Random") << "Random" << false << false << false;
    QTest::newRow("ECG") << "ECG" << false << false << true;
    QTest::newRow("DoubleSine") << "DoubleSine" << true << true << false;
    QTest::newRow("ModulatedSine") << "ModulatedSine" << true << true << false;
}

void TestPropertyEditor::generatorRowsFollowSignalType()
{
    QFETCH(QString, type);
    QFETCH(bool, base);
    QFETCH(bool, second);
    QFETCH(bool, ecg);
    VirtualDevicesSettings virt;
    PropertyListControl list(&virt, QStringLiteral("VirtualDevices"));
    // Chosen in the editor, as a user would.
    auto* combo = qobject_cast<EnumPropertyView*>(list.editor("SignalType"))->comboBox();
    // findData looks the type up by item data; the change must reach SignalType in the settings
    // before the rows are checked.
    combo->setCurrentIndex(combo->findData(type));
    QCOMPARE(virt.getTextValue("SignalType"), type);
    QCOMPARE(list.isItemShown("GeneratorBaseFrequency"), base);
    QCOMPARE(list.isItemShown("GeneratorFrequencyIncrement"), base);
    QCOMPARE(list.isItemShown("GeneratorSecondFrequency"), second);
    QCOMPARE(list.isItemShown("GeneratorECGbpm"), ecg);
    // Amplitude is shown whatever the signal type.
    QVERIFY(list.isItemShown("GeneratorAmplitude"));
}

QTEST_MAIN(TestPropertyEditor)
#include "tst_propertyeditor.moc"
