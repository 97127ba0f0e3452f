// Custom algorithms: channel resolution (per algorithm set), band shares and modes, formula
// substitution and evaluation, the formula guard, the JSON factory and the default set.
#include "dsp/analysis/customalgorithmhelper.h"
#include "dsp/analysis/customalgorithmset.h"
#include "dsp/analysis/custommathalgorithm.h"
#include "dsp/analysis/customrhythmalgorithm.h"
#include "dsp/analysis/formulavalidator.h"

#include <QtTest>

#include <cmath>
#include <limits>

namespace {

// Test montage: Fp1..T4 map to indexes 0..5, so T3 is 4 and T4 is 5.
const QStringList kChannels{"Fp1", "Fp2", "F3", "F4", "T3", "T4"};

// Spectrum of `bins` bins with 1.0 everywhere and `inBand` in bins [first, last].
QVector<float> spectrumWith(int bins, int first, int last, float inBand)
{
    QVector<float> s(bins, 1.0f);
    for (int k = first; k <= last; ++k)
        s[k] = inBand;
    return s;
}

// Reference value: the percentage of total spectral power in bins first..last, both included. For
// 65 bins with 16..24 set to 5, the band is 45 and the total is 56 + 45 = 101, giving 44.55 %.
double share(const QVector<float>& s, int first, int last)
{
    double band = 0.0, total = 0.0;
    for (int k = 0; k < s.size(); ++k) {
        total += s[k];
        if (k >= first && k <= last)
            band += s[k];
    }
    return band * 100.0 / total;
}

// A band-share algorithm resolved against the test montage.
std::unique_ptr<CustomRhythmAlgorithm> rhythm(const QString& channels, int mode, double low = 8,
                                              double high = 12)
{
    // Arguments are name, colour, band low and high in Hz, channel text and combination mode (0
    // max, 1 min, anything else the mean, as combinationModes shows).
    auto a = std::make_unique<CustomRhythmAlgorithm>(QStringLiteral("x"), QStringLiteral("#F00"), low, high,
                                                     channels, mode);
    a->setDeviceChannels(kChannels);
    return a;
}

double evaluate(CustomMathAlgorithm& a)
{
    QVector<QVector<float>> none;
    // A formula algorithm uses only its variable values, so empty spectra and any bin width serve.
    return a.processSpectrumData(none, 0.5f);
}

} // namespace

class TestCustomAlgorithms : public QObject
{
    Q_OBJECT
private slots:
    void channelResolution_data();
    void channelResolution();
    void montagePerAlgorithmSet();
    void bandEdgesAreInclusive();
    void combinationModes_data();
    void combinationModes();
    void emptyChannelTextUsesEveryChannel();
    void dataTypeGate();
    void substitution_data();
    void substitution();
    void substitutionWholeNames_data();
    void substitutionWholeNames();
    void compiledFormulaFollowsValues();
    void clamping();
    void acceptedFormulas_data();
    void acceptedFormulas();
    void refusedFormulas_data();
    void refusedFormulas();
    void factory_data();
    void factory();
    void defaultSet();
};

void TestCustomAlgorithms::channelResolution_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("indexes");
    QTest::newRow("names") << "T3,T4" << QList<int>{4, 5};
    QTest::newRow("numbers with spaces") << " 0 , 2" << QList<int>{0, 2};
    // Items are trimmed. A number is kept as an index even beyond the montage (9), an unknown name
    // (Cz) is dropped, and name matching is case-sensitive, so t4 is dropped.
    QTest::newRow("unknown items ignored") << "T3, Cz, 9, t4" << QList<int>{4, 9};
    QTest::newRow("negative number kept, skipped later") << "-1,Fp2" << QList<int>{-1, 1};
    QTest::newRow("empty") << "" << QList<int>{};
}

void TestCustomAlgorithms::channelResolution()
{
    QFETCH(QString, text);
    QFETCH(QList<int>, indexes);
    // Mode 2 averages; it does not affect the indexes checked here.
    CustomRhythmAlgorithm a(QStringLiteral("x"), QStringLiteral("#F00"), 8, 12, text, 2);
    a.setDeviceChannels(kChannels);
    QCOMPARE(a.channelIndexes(), indexes);
    // A montage change re-resolves names.
    a.setDeviceChannels({"T4", "T3"});
    // After the montage is swapped, T3 is index 1 and T4 is index 0, so the same text now resolves
    // to {1, 0}.
    if (text == QLatin1String("T3,T4"))
        QCOMPARE(a.channelIndexes(), (QList<int>{1, 0}));
}

// Regression: the montage names were one list for the whole class, so with two engines every
// algorithm resolved its channels against whichever montage was set last.
void TestCustomAlgorithms::montagePerAlgorithmSet()
{
    CustomAlgorithmSet first;
    CustomAlgorithmSet second;
    first.setDeviceChannels(kChannels);
    first.add(CustomAlgorithmHelper::createDefaultAlgorithms());
    second.add(CustomAlgorithmHelper::createDefaultAlgorithms()); // added before its montage is known
    // Algorithms added before the montage are resolved again once it is set.
    second.setDeviceChannels({"T4", "Cz", "T3", "F4", "F3"});
    auto indexes = [](const CustomAlgorithmSet& set, const char* name) {
        return qobject_cast<CustomRhythmAlgorithm*>(set.find(QString::fromLatin1(name)))->channelIndexes();
    };
    QCOMPARE(indexes(first, "theta1"), (QList<int>{4, 5}));
    // theta1 names T3 and T4, which are indexes 2 and 0 in the second montage.
    QCOMPARE(indexes(second, "theta1"), (QList<int>{2, 0}));
    QCOMPARE(indexes(first, "beta1"), (QList<int>{2, 3, 0, 1}));
    QCOMPARE(indexes(second, "beta1"), (QList<int>{4, 3})); // no Fp1, Fp2 in that montage

    // The same spectra give each engine the value of its own channels: the 13-18 Hz band is
    // strong only in channel 2 (T3 of the second montage, F3 of the first).
    QVector<QVector<float>> spectra;
    for (int c = 0; c < 6; ++c)
        spectra.append(spectrumWith(129, 26, 36, c == 2 ? 9.0f : 1.0f)); // 0.5 Hz bins
    // Worked numbers: strong is 99 / (118 + 99) = 45.6 % and weak is 11 / 129 = 8.5 %.
    const double strong = share(spectra[2], 26, 36);
    const double weak = share(spectra[0], 26, 36);
    // The first engine's theta1 reads channels 4 and 5, both weak. The second engine's reads
    // channels 2 (strong) and 0 (weak) and averages them.
    QVERIFY(std::abs(first.find("theta1")->processSpectrumData(spectra, 0.5f) - weak) < 1e-9);
    QVERIFY(std::abs(second.find("theta1")->processSpectrumData(spectra, 0.5f) - (strong + weak) / 2) < 1e-9);

    // A montage change of one engine leaves the other's algorithms alone, new ones included.
    first.setDeviceChannels({"T3", "T4"});
    // rhythm() resolves T4 against the test montage as index 5; add re-resolves it against the
    // set's {T3, T4}, giving index 1.
    first.add(rhythm(QStringLiteral("T4"), 2)); // resolved against the test montage, then the set's
    QCOMPARE(qobject_cast<CustomRhythmAlgorithm*>(first.at(first.size() - 1))->channelIndexes(),
             QList<int>{1});
    QCOMPARE(indexes(first, "theta1"), (QList<int>{0, 1}));
    QCOMPARE(indexes(second, "theta1"), (QList<int>{2, 0}));

    // remove reports success once; a second removal of the same name returns false.
    QVERIFY(first.remove(QStringLiteral("theta1")));
    QVERIFY(!first.find(QStringLiteral("theta1")));
    QVERIFY(!first.remove(QStringLiteral("theta1")));
    // Five defaults plus the one added, minus theta1.
    QCOMPARE(first.size(), 5);
    first.clear();
    QCOMPARE(first.size(), 0);
    // Clearing one set leaves the other set's algorithms in place.
    QCOMPARE(second.size(), 5);
}

void TestCustomAlgorithms::bandEdgesAreInclusive()
{
    // 0.5 Hz bins: 8.0 Hz is bin 16, 12.0 Hz is bin 24; both count.
    const auto owned = rhythm(QStringLiteral("0"), 2);
    CustomRhythmAlgorithm& a = *owned;
    QVector<QVector<float>> spectra{spectrumWith(65, 16, 24, 5.0f)};
    QCOMPARE(a.processSpectrumData(spectra, 0.5f), share(spectra[0], 16, 24));
    // Only the edge bins raised: still in.
    QVector<float> edges(65, 1.0f);
    edges[16] = 10.0f;
    edges[24] = 10.0f;
    spectra = {edges};
    // Raising only the two edge bins changes the result, so both bounds are inclusive.
    QCOMPARE(a.processSpectrumData(spectra, 0.5f), share(edges, 16, 24));
}

void TestCustomAlgorithms::combinationModes_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("pick"); // 0 max, 1 min, 2 mean
    QTest::newRow("maximum") << 0 << 0;
    QTest::newRow("minimum") << 1 << 1;
    QTest::newRow("average") << 2 << 2;
    QTest::newRow("unknown mode averages") << 7 << 2;
}

void TestCustomAlgorithms::combinationModes()
{
    QFETCH(int, mode);
    QFETCH(int, pick);
    // Channels 0, 2, 3 and an index without a spectrum (9); channel 3 has a zero total.
    const auto owned = rhythm(QStringLiteral("Fp1,F3,F4,9"), mode);
    CustomRhythmAlgorithm& a = *owned;
    QVector<QVector<float>> spectra{spectrumWith(65, 16, 24, 5.0f), spectrumWith(65, 16, 24, 50.0f),
                                    spectrumWith(65, 16, 24, 2.0f), QVector<float>(65, 0.0f)};
    const double v0 = share(spectra[0], 16, 24);
    const double v2 = share(spectra[2], 16, 24);
    const double expected = pick == 0 ? std::max(v0, v2) : pick == 1 ? std::min(v0, v2) : (v0 + v2) / 2;
    QVERIFY(std::abs(a.processSpectrumData(spectra, 0.5f) - expected) < 1e-9);

    // No channel with a value: 0.
    QVector<QVector<float>> silent{QVector<float>(65, 0.0f)};
    // The only spectrum present has zero total, so no channel contributes and every mode returns
    // 0.
    QCOMPARE(a.processSpectrumData(silent, 0.5f), 0.0);
}

void TestCustomAlgorithms::emptyChannelTextUsesEveryChannel()
{
    // No montage is set and the channel text is empty, so every spectrum is used. Mode 0 then
    // picks channel 1, which has the larger share.
    CustomRhythmAlgorithm a(QStringLiteral("x"), QStringLiteral("#F00"), 8, 12, QString(), 0);
    QVector<QVector<float>> spectra{spectrumWith(65, 16, 24, 2.0f), spectrumWith(65, 16, 24, 9.0f)};
    QCOMPARE(a.processSpectrumData(spectra, 0.5f), share(spectra[1], 16, 24));
    // Names that resolve to nothing behave the same.
    const auto b = rhythm(QStringLiteral("Cz"), 0);
    QCOMPARE(b->processSpectrumData(spectra, 0.5f), share(spectra[1], 16, 24));
}

void TestCustomAlgorithms::dataTypeGate()
{
    CustomRhythmAlgorithm a(QStringLiteral("x"), QStringLiteral("#F00"), 0, 100, QString(), 2);
    QCOMPARE(a.dataType(), DataType_Spectrum);
    QVector<QVector<float>> spectra{QVector<float>(10, 1.0f)};
    QVector<StandartRhythmSample> rhythms(1);
    QCOMPARE(a.processData(spectra), 0.0);
    QCOMPARE(a.processRhythms(rhythms), 0.0);
    // A 0..100 Hz band with 1 Hz bins covers all 10 bins, so the share is 100 %. The other two
    // entry points return 0 for a spectrum-type algorithm.
    QCOMPARE(a.processSpectrumData(spectra, 1.0f), 100.0);
}

void TestCustomAlgorithms::substitution_data()
{
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QString>("substituted");
    QTest::addColumn<double>("result");
    QTest::newRow("attention") << "100*beta1/theta1"
                               << "100*(20)/(40)" << 50.0;
    QTest::newRow("names sharing a prefix") << "smr1 + smr"
                                            << "(0.125) + (3)" << 3.125;
    QTest::newRow("case ignored") << "SMR1*8"
                                  << "(0.125)*8" << 1.0;
    QTest::newRow("six digits, exponent") << "tiny*1e7"
                                          << "(1.23457e-07)*1e7" << 1.23457;
    QTest::newRow("negative value") << "10*neg"
                                    << "10*(-2.5)" << -25.0;
}

void TestCustomAlgorithms::substitution()
{
    QFETCH(QString, formula);
    QFETCH(QString, substituted);
    QFETCH(double, result);
    CustomMathAlgorithm a(QStringLiteral("f"), QStringLiteral("#F00"), formula);
    // Values are passed as a map from name to number.
    a.setVariableValues({{"beta1", 20.0},
                         {"theta1", 40.0},
                         {"smr1", 0.125},
                         {"smr", 3.0},
                         {"tiny", 1.2345678e-7},
                         {"neg", -2.5}});
    QCOMPARE(a.substitutedFormula(), substituted);
    // Relative tolerance, since results range from -25 to 50.
    QVERIFY(std::abs(evaluate(a) - result) < 1e-9 * std::max(1.0, std::abs(result)));
    QVERIFY(a.lastError().isEmpty());
}

// Regression: values were pasted without parentheses into every occurrence of a name, also inside
// other names, Math members and number literals, which gave refused formulas (0) or wrong values.
void TestCustomAlgorithms::substitutionWholeNames_data()
{
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QVariantMap>("values");
    QTest::addColumn<double>("result");
    // With parentheses this is 3 - (-5) = 8. Pasted bare it would read 3--5, which the guard
    // refuses as a decrement.
    QTest::newRow("minus a negative value") << "a-b" << QVariantMap{{"a", 3.0}, {"b", -5.0}} << 8.0;
    QTest::newRow("negated negative value") << "-a" << QVariantMap{{"a", -5.0}} << 5.0;
    QTest::newRow("name inside another name")
        << "beta1 + eta1" << QVariantMap{{"beta1", 20.0}, {"eta1", 5.0}} << 25.0;
    // The a inside Math must not be replaced, or the Math call breaks.
    QTest::newRow("name inside Math") << "Math.pow(a, 2)" << QVariantMap{{"a", 1.5}} << 2.25;
    QTest::newRow("Math member named like a variable")
        << "Math.max(max, 2) + Math . PI * pi" << QVariantMap{{"max", 7.0}, {"pi", 0.0}} << 7.0;
    QTest::newRow("exponent of a number literal")
        << "1e3 + e3 + .5e1" << QVariantMap{{"e3", 2.0}, {"e1", 9.0}} << 1007.0;
    QTest::newRow("names with digits, underscore and $")
        << "x_1 * $y + x_10" << QVariantMap{{"x_1", 2.0}, {"$y", 3.0}, {"x_10", -1.0}} << 5.0;
    QTest::newRow("names differing in case: first in descending order wins")
        << "Smr" << QVariantMap{{"SMR", 1.0}, {"smr", 2.0}} << 2.0;
    QTest::newRow("non-ASCII name") << QString::fromUtf8("2*\u0430\u043b\u044c\u0444\u0430")
                                    << QVariantMap{{QString::fromUtf8("\u0410\u043b\u044c\u0444\u0430"),
                                                    -4.0}}
                                    << -8.0;
}

void TestCustomAlgorithms::substitutionWholeNames()
{
    QFETCH(QString, formula);
    QFETCH(QVariantMap, values);
    QFETCH(double, result);
    QMap<QString, double> map;
    // QFETCH supplies a QVariantMap, but setVariableValues takes name-to-double pairs.
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        map.insert(it.key(), it.value().toDouble());
    CustomMathAlgorithm a(QStringLiteral("f"), QStringLiteral("#F00"), formula);
    a.setVariableValues(map);
    QVERIFY2(std::abs(evaluate(a) - result) < 1e-12,
             qPrintable(a.substitutedFormula() + QStringLiteral(" -> ") + a.lastError()));
    QVERIFY2(a.lastError().isEmpty(), qPrintable(a.lastError()));
}

// The formula is compiled once per set of value names and then called with numbers. Guards
// against a compiled function that keeps stale values, keeps the arguments of names that are gone,
// or is not rebuilt when a name the formula refused appears; and against a non-finite value
// reaching the result.
void TestCustomAlgorithms::compiledFormulaFollowsValues()
{
    CustomMathAlgorithm a(QStringLiteral("f"), QStringLiteral("#F00"), QStringLiteral("a - 2*B + a"));
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("refused: unknown name \"B\" at position 7$"));
    // B is unknown while only a is defined, so the formula is refused and evaluates to 0.
    a.setVariableValues({{"a", 1.0}});
    QCOMPARE(evaluate(a), 0.0);
    QVERIFY(a.lastError().contains(QLatin1String("formula \"a - 2*B + a\" refused")));

    // A new name: rebuilt; then every frame's values (same names) give a new result.
    const double values[][2] = {{1.0, 2.0}, {-3.5, 0.25}, {1e6, -7.0}, {0.0, 0.0}};
    for (const auto& v : values) {
        // b matches the formula's B regardless of case; the extra name is ignored. The formula is
        // a - 2b + a, that is 2a - 2b.
        a.setVariableValues({{"a", v[0]}, {"b", v[1]}, {"unused", 99.0}});
        QCOMPARE(evaluate(a), 2 * v[0] - 2 * v[1]);
        QVERIFY(a.lastError().isEmpty());
    }
    // Names that differ only in case: the one first in descending order is the variable.
    a.setVariableValues({{"a", 1.0}, {"B", 100.0}, {"b", 3.0}});
    QCOMPARE(evaluate(a), -4.0);

    // A name gone: refused again (the reason was reported already), not computed with its last value.
    a.setVariableValues({{"a", 1.0}, {"c", 2.0}});
    QCOMPARE(evaluate(a), 0.0);
    QVERIFY(a.lastError().contains(QLatin1String("unknown name \"B\"")));

    // Values are rounded to 6 significant digits, as the formula has always seen them.
    a.setVariableValues({{"a", 0.0}, {"b", -1.23456789}});
    // -1.23456789 rounds to -1.23457, so the result is 0 - 2*(-1.23457) + 0 = 2.46914.
    QCOMPARE(evaluate(a), 2.46914);

    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("value of \"b\" is not finite"));
    a.setVariableValues({{"a", 1.0}, {"b", std::numeric_limits<double>::infinity()}});
    // A non-finite value gives 0.
    QCOMPARE(evaluate(a), 0.0);
    a.setVariableValues({{"a", 1.0}, {"b", std::numeric_limits<double>::quiet_NaN()}});
    QCOMPARE(evaluate(a), 0.0);
    QVERIFY(a.lastError().contains(QLatin1String("not finite")));
}

void TestCustomAlgorithms::clamping()
{
    CustomMathAlgorithm a(QStringLiteral("attention"), QStringLiteral("#F00"),
                          QStringLiteral("100*beta1/theta1"));
    a.setVariableValues({{"beta1", 20.0}, {"theta1", 0.0}});
    // Defaults (min 0, max -1): no clamping, the division gives infinity.
    QCOMPARE(a.minimum(), 0.0);
    QCOMPARE(a.maximum(), -1.0);
    QCOMPARE(evaluate(a), std::numeric_limits<double>::infinity());
    a.setMinMax(0, 100);
    // With bounds 0..100, infinity is clamped to 100.
    QCOMPARE(evaluate(a), 100.0);
    a.setVariableValues({{"beta1", -20.0}, {"theta1", 1.0}});
    // 100*(-20)/1 = -2000 is clamped up to 0; after the bounds are turned off, -2000 passes
    // through.
    QCOMPARE(evaluate(a), 0.0);
    a.setMinMax(0, -1);
    QCOMPARE(evaluate(a), -2000.0);
    // 0/0 is no number: 0, whatever the bounds.
    a.setVariableValues({{"beta1", 0.0}, {"theta1", 0.0}});
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("not a number"));
    // NaN gives 0 even with clamping off.
    QCOMPARE(evaluate(a), 0.0);
}

void TestCustomAlgorithms::acceptedFormulas_data()
{
    QTest::addColumn<QString>("formula");
    QTest::addColumn<double>("result");
    QTest::newRow("default attention") << "100*20/40" << 50.0;
    QTest::newRow("default smr") << "10*0.5" << 5.0;
    QTest::newRow("Math call") << "Math.max(1, 2, Math.abs(-7)) * 3" << 21.0;
    // Math.round(314.159...) is 314.
    QTest::newRow("Math constant") << "Math.round(Math.PI * 100)" << 314.0;
    QTest::newRow("ternary and comparison") << "3 >= 2 ? (1 + 1) : 0" << 2.0;
    // The comparison yields true, which multiplies as 1, so the result is 6.
    QTest::newRow("strict equality") << "(4 % 3 === 1) * 6" << 6.0;
    QTest::newRow("unary signs") << "-3 + +4 - -1" << 2.0;
    // 0.5 + 1 + 200 + 0.1 + 0.25 + 0 = 201.85; forms with a leading or trailing dot and upper- or
    // lower-case exponents are accepted.
    QTest::newRow("numbers") << ".5 + 1. + 2e2 + 1E-1 + 0.25 + 0" << 201.85;
    QTest::newRow("white space") << " \t( 1\n+ 2 )\r" << 3.0;
}

void TestCustomAlgorithms::acceptedFormulas()
{
    QFETCH(QString, formula);
    QFETCH(double, result);
    QString why;
    // validate fills `why` with the reason, printed here if an accepted formula is refused.
    QVERIFY2(FormulaValidator::validate(formula, &why), qPrintable(why));
    CustomMathAlgorithm a(QStringLiteral("f"), QStringLiteral("#F00"), formula);
    QVERIFY(std::abs(evaluate(a) - result) < 1e-9);
}

void TestCustomAlgorithms::refusedFormulas_data()
{
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QString>("reason");
    QTest::newRow("unsubstituted name") << "100*beta2"
                                        << "unknown name \"beta2\"";
    QTest::newRow("assignment") << "x = 1"
                                << "assignment \"=\"";
    QTest::newRow("compound assignment") << "1 += 2"
                                         << "assignment";
    QTest::newRow("increment") << "10--5"
                               << "increment or decrement";
    QTest::newRow("loop") << "while(1){}"
                          << "character \"{\" not allowed";
    QTest::newRow("function") << "(function(){return 1})()"
                              << "character \"{\" not allowed";
    QTest::newRow("call of a name") << "print(1)"
                                    << "unknown name \"print\"";
    QTest::newRow("global object") << "this"
                                   << "unknown name \"this\"";
    QTest::newRow("property access") << "Math.constructor"
                                     << "unknown Math member";
    QTest::newRow("Math alone") << "Math"
                                << "may only be used";
    QTest::newRow("Math function not called") << "Math.max + 1"
                                              << "\"(\" expected";
    QTest::newRow("call of a result") << "Math.abs(1)(2)"
                                      << "unexpected \"(\"";
    QTest::newRow("octal-looking number") << "010 + 1"
                                          << "leading zero";
    QTest::newRow("member of a number") << "1..constructor"
                                        << "malformed number";
    QTest::newRow("string") << "'a'"
                            << "character \"'\" not allowed";
    QTest::newRow("brackets") << "[1][0]"
                              << "character \"[\" not allowed";
    QTest::newRow("statements") << "1;2"
                                << "character \";\" not allowed";
    QTest::newRow("comma outside a call") << "1,2"
                                          << "unexpected \",\"";
    QTest::newRow("logical operator") << "1 && 2"
                                      << "character \"&\" not allowed";
    QTest::newRow("exponent operator") << "2**3"
                                       << "operator \"**\"";
    QTest::newRow("unbalanced") << "(1 + 2"
                                << "\")\" expected at the end";
    QTest::newRow("empty") << "  "
                           << "empty formula";
    QTest::newRow("infinity written by substitution") << "100*inf"
                                                      << "unknown name \"inf\"";
    QTest::newRow("too deep") << QString(200, QLatin1Char('(')) + "1" + QString(200, QLatin1Char(')'))
                              << "nesting too deep";
    // A 5000-character formula is refused as too long.
    QTest::newRow("too long") << QString(5000, QLatin1Char('1')) << "longer than";
}

void TestCustomAlgorithms::refusedFormulas()
{
    QFETCH(QString, formula);
    QFETCH(QString, reason);
    QString why;
    QVERIFY(!FormulaValidator::validate(formula, &why));
    QVERIFY2(why.contains(reason), qPrintable(why));

    CustomMathAlgorithm a(QStringLiteral("f"), QStringLiteral("#F00"), formula);
    // The bounds contain 0, so any 0 result comes from the refusal and not from clamping.
    a.setMinMax(-10, 10); // 0 is inside the bounds: the refusal itself gives 0
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("CustomMathAlgorithm \"f\": formula .* refused: "));
    QCOMPARE(evaluate(a), 0.0);
    // The same reason text the validator gave is kept in lastError.
    QVERIFY(a.lastError().contains(reason));
    // Reported once, not on every frame.
    QCOMPARE(evaluate(a), 0.0);
}

void TestCustomAlgorithms::factory_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<bool>("made");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("visible");
    const QString base = QStringLiteral(
        "{\"type\":\"Rhythm\",\"name\":\"smr2\",\"color\":\"#0F0\",\"frequencyLow\":12,\"frequencyHigh\":15,"
        "\"channels\":\"T3,T4\"%1}");
    QTest::newRow("no mode") << base.arg(QString()) << true << 2 << true;
    QTest::newRow("maximum") << base.arg(",\"mode\":\"maximum\"") << true << 0 << true;
    QTest::newRow("MINIMUM") << base.arg(",\"mode\":\"MINIMUM\"") << true << 1 << true;
    QTest::newRow("Average") << base.arg(",\"mode\":\"Average\"") << true << 2 << true;
    // An unrecognised mode string, here a prefix of minimum, falls back to the mean (2); valid
    // names match in any case.
    QTest::newRow("Mi") << base.arg(",\"mode\":\"Mi\"") << true << 2 << true;
    // Having the hidden key at all hides the algorithm, even when its value is false.
    QTest::newRow("hidden false still hides") << base.arg(",\"hidden\":false") << true << 2 << false;
    QTest::newRow("wrong type") << QString(base.arg(QString())).replace("Rhythm", "Math") << false << 0
                                << false;
    QTest::newRow("empty name") << QString(base.arg(QString())).replace("smr2", "") << false << 0 << false;
    // An empty channel list is refused here, although the constructor treats empty text as every
    // channel.
    QTest::newRow("empty channels") << QString(base.arg(QString())).replace("T3,T4", "") << false << 0
                                    << false;
    // The replacement sets the low frequency to 15, equal to the high one, which is refused.
    QTest::newRow("low equals high") << QString(base.arg(QString())).replace(":12,", ":15,") << false << 0
                                     << false;
    QTest::newRow("missing frequencies")
        << "{\"type\":\"Rhythm\",\"name\":\"a\",\"channels\":\"1\"}" << false << 0 << false;
    QTest::newRow("empty object") << "{}" << false << 0 << false;
    QTest::newRow("array") << "[1,2]" << false << 0 << false;
    QTest::newRow("not JSON") << "{\"type\":" << false << 0 << false;
}

void TestCustomAlgorithms::factory()
{
    QFETCH(QString, json);
    QFETCH(bool, made);
    QFETCH(int, mode);
    QFETCH(bool, visible);
    // Returns null for every rejected input, from malformed JSON to a wrong type.
    const std::unique_ptr<CustomRhythmAlgorithm> a = CustomRhythmAlgorithm::fromJson(json);
    QCOMPARE(a != nullptr, made);
    if (!a)
        return;
    a->setDeviceChannels(kChannels);
    QCOMPARE(a->name(), QStringLiteral("smr2"));
    QCOMPARE(a->color(), QStringLiteral("#0F0"));
    QCOMPARE(a->lowFrequency(), 12.0);
    QCOMPARE(a->highFrequency(), 15.0);
    // T3 and T4 resolve to 4 and 5 in the test montage.
    QCOMPARE(a->channelIndexes(), (QList<int>{4, 5}));
    QCOMPARE(a->mode(), mode);
    QCOMPARE(a->visibleToControl(), visible);
}

void TestCustomAlgorithms::defaultSet()
{
    auto list = CustomAlgorithmHelper::createDefaultAlgorithms();
    QCOMPARE(list.size(), size_t(5));
    for (const auto& a : list)
        a->setDeviceChannels(kChannels);
    const QStringList names{"smr1", "beta1", "theta1", "attention", "smr"};
    const QStringList colours{"#FFF", "#FFF", "#FFF", "#811fe3", "#d2810d"};
    for (int i = 0; i < 5; ++i) {
        QCOMPARE(list[i]->name(), names[i]);
        QCOMPARE(list[i]->color(), colours[i]);
        // The three band algorithms are hidden from control; the two formulas are visible.
        QCOMPARE(list[i]->visibleToControl(), i >= 3);
        QCOMPARE(list[i]->dataType(), DataType_Spectrum);
    }
    auto* theta1 = qobject_cast<CustomRhythmAlgorithm*>(list[2].get());
    QVERIFY(theta1);
    QCOMPARE(theta1->lowFrequency(), 13.0);
    QCOMPARE(theta1->highFrequency(), 18.0);
    QCOMPARE(theta1->channelIndexes(), (QList<int>{4, 5}));
    // beta1 reads F3, F4, Fp1, Fp2 in that order.
    QCOMPARE(qobject_cast<CustomRhythmAlgorithm*>(list[1].get())->channelIndexes(), (QList<int>{2, 3, 0, 1}));
    QCOMPARE(list[3]->maximum(), 100.0);
    QCOMPARE(list[4]->minimum(), 0.0);

    // One frame as the engine runs it: bands first, then the formulas over their values.
    // Frontal channels carry a strong 13-18 Hz band, temporal ones a weak one.
    QVector<QVector<float>> spectra;
    for (int c = 0; c < kChannels.size(); ++c)
        spectra.append(spectrumWith(129, 26, 36, c < 4 ? 4.0f : 1.5f)); // 0.5 Hz bins
    QMap<QString, double> values;
    // The band values come first, because the formulas below read them by name.
    for (int i = 0; i < 3; ++i)
        values.insert(list[i]->name(), list[i]->processSpectrumData(spectra, 0.5f));
    // All of beta1's channels share one spectrum, so any mode gives the share of spectra[0] over
    // 13..18 Hz.
    QVERIFY(std::abs(values["beta1"] - share(spectra[0], 26, 36)) < 1e-9);
    // smr1 equals the share over bins 25..30, 12.5..15 Hz, of a temporal spectrum.
    QVERIFY(std::abs(values["smr1"] - share(spectra[4], 25, 30)) < 1e-9);
    for (int i = 3; i < 5; ++i)
        qobject_cast<CustomMathAlgorithm*>(list[i].get())->setVariableValues(values);
    // beta1 reads strong frontal channels and theta1 weak temporal ones, so the ratio exceeds 1
    // and 100 times it exceeds the maximum of 100.
    QCOMPARE(list[3]->processSpectrumData(spectra, 0.5f), 100.0); // 100*beta1/theta1 > 100, clamped
    const double smr = list[4]->processSpectrumData(spectra, 0.5f);
    // The 1e-3 tolerance allows for values being substituted with six significant digits.
    QVERIFY(std::abs(smr - std::min(100.0, 10 * values["smr1"])) < 1e-3);
}

QTEST_GUILESS_MAIN(TestCustomAlgorithms)
#include "tst_customalgorithms.moc"
