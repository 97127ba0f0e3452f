// Sample arrays written straight to JSON text must be the very bytes Qt's own writer gives for the
// same samples built as QJsonArray values: clients compare, diff and hash these answers.
#include "api/basederedocorenodecommand.h"
#include "api/jsonanswerparts.h"
#include "api/jsonsamplewriter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QtTest>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>

// Registers QVector<float> with the meta-type system so that QTest::addColumn and QFETCH can carry
// whole sample rows through a QVariant.
Q_DECLARE_METATYPE(QVector<float>)

namespace {

// Builds the reference text by turning the channels into a QJsonArray through the command's own
// converter and serializing it in compact form, with no whitespace.
QByteArray qtText(const QVector<QVector<float>>& channelWise)
{
    return QJsonDocument(BaseDeredoCoreNodeCommand::channelWiseToJson(channelWise)).toJson(QJsonDocument::Compact);
}

QByteArray ourText(const QVector<QVector<float>>& channelWise)
{
    // Starts from an empty buffer so that the result holds only what appendChannelWise appended,
    // ready for a byte-for-byte comparison with qtText.
    QByteArray out;
    JsonSampleWriter::appendChannelWise(out, channelWise);
    return out;
}

float fromBits(quint32 bits)
{
    // Copies the raw bits into a float with memcpy rather than a pointer cast, so any pattern can
    // be built without aliasing trouble: subnormals, infinities and NaNs with any payload.
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

} // namespace

class TestJsonSampleWriter : public QObject
{
    Q_OBJECT
private slots:
    void samplesAsQtWritesThem_data();
    void samplesAsQtWritesThem();
    void anyFloatAsQtWritesIt();
    void answerWithPartsAsQtWritesIt_data();
    void answerWithPartsAsQtWritesIt();
    void withoutScopeTheArrayIsBuilt();
};

void TestJsonSampleWriter::samplesAsQtWritesThem_data()
{
    QTest::addColumn<QVector<float>>("samples");
    const float inf = std::numeric_limits<float>::infinity();
    // Each row is written by both writers in samplesAsQtWritesThem; the row names group the values
    // by the ranges they probe.
    QTest::newRow("small, signs, cut not rounded")
        << QVector<float>{0.0f, -0.0f, 0.001f, -0.004f, 0.005f, -0.009f, 0.01f, -0.01f, 0.1f, -0.5f,
                          0.05f, 1.0f, -1.0f, 1.05f, 12.34f, -12.345f, 99.999f, 100.0f, 123.4f};
    QTest::newRow("whole values") << QVector<float>{2.0f, -7.0f, 1000.0f, 250000.0f, -1000000.0f, 16777216.0f};
    QTest::newRow("edges of the 32-bit hundredths")
        << QVector<float>{21474835.0f, -21474836.0f, 21474836.0f, 21474838.0f, -21474838.0f, 2.1474836e7f,
                          3.0e7f, -9.99e8f, 1.0e9f};
    QTest::newRow("beyond: exponents and huge integers")
        << QVector<float>{1.0e12f, -2.5e15f, 3.0e20f, FLT_MAX, -FLT_MAX, 1.0e30f};
    // fromBits(1) is the smallest positive subnormal float under IEEE 754; 0.0099999f sits just
    // below a hundredth.
    QTest::newRow("tiny and subnormal") << QVector<float>{FLT_MIN, -FLT_MIN, fromBits(1), 1.0e-30f, 0.0099999f};
    QTest::newRow("not finite") << QVector<float>{std::nanf(""), inf, -inf, 1.5f, -std::nanf("")};
    QTest::newRow("products that overflow") << QVector<float>{FLT_MAX / 50.0f, -FLT_MAX / 99.0f};
    QTest::newRow("empty channel") << QVector<float>{};
}

void TestJsonSampleWriter::samplesAsQtWritesThem()
{
    QFETCH(QVector<float>, samples);
    // Repeating the row around a one-sample channel and an empty channel also checks the commas
    // between channels and an empty inner array in the middle of the output.
    const QVector<QVector<float>> channelWise{samples, {1.25f}, {}, samples};
    QCOMPARE(ourText(channelWise), qtText(channelWise));
    for (const float sample : samples) {
        QByteArray one;
        JsonSampleWriter::appendSample(one, sample);
        // Qt writes a single sample as "[[x]]"; mid(2) drops the two opening brackets and
        // chopped(2) the two closing ones. For 1.5f the text "[[1.5]]" becomes "1.5", which must
        // equal what appendSample wrote on its own.
        QCOMPARE(one, qtText({{sample}}).mid(2).chopped(2));
    }
}

void TestJsonSampleWriter::anyFloatAsQtWritesIt()
{
    // Random bit patterns cover every exponent (mostly far outside an EEG's range); uniform values
    // in microvolt ranges cover the fast path's digits. A fixed seed keeps a failure repeatable.
    QRandomGenerator random(20261213);
    QVector<QVector<float>> channelWise(4);
    // Four channels of 50000 samples make 200000 values, all compared in a single pass.
    for (int i = 0; i < 50000; ++i) {
        channelWise[0].append(fromBits(random.generate()));
        // bounded(2000.0) returns a double in [0, 2000), so the channel spans [-1000, 1000); the
        // next two channels span [-2.2e7, 2.2e7) and [-1, 1) in the same way.
        channelWise[1].append(float(random.bounded(2000.0) - 1000.0));
        channelWise[2].append(float(random.bounded(4.4e7) - 2.2e7));
        channelWise[3].append(float(random.bounded(2.0) - 1.0));
    }
    const QByteArray ours = ourText(channelWise);
    const QByteArray qts = qtText(channelWise);
    if (ours != qts) {
        int at = 0;
        // Walks to the first differing byte. If one text is a prefix of the other, the walk stops
        // at the shorter length.
        while (at < ours.size() && at < qts.size() && ours[at] == qts[at])
            ++at;
        // Shows 60 bytes of each text starting 30 before the difference; qMax keeps the start at 0
        // when the difference lies within the first 30 bytes.
        QFAIL(qPrintable(QStringLiteral("first difference at %1: ours …%2… Qt …%3…")
                             .arg(at)
                             .arg(QString::fromLatin1(ours.mid(qMax(0, at - 30), 60)))
                             .arg(QString::fromLatin1(qts.mid(qMax(0, at - 30), 60)))));
    }
}

void TestJsonSampleWriter::answerWithPartsAsQtWritesIt_data()
{
    QTest::addColumn<QJsonObject>("answer");
    QTest::addColumn<QStringList>("partKeys");
    QTest::newRow("a data answer") << QJsonObject{{"result", true}, {"time", "2026.12.13-04.00.00.000"}}
                                   << QStringList{"data"};
    // QJsonObject writes its keys in sorted order, so "aardvark" comes before the part key and
    // "next", "result" and "zebra" after it. The spliced samples must land in that order among
    // escaped quotes, backslashes, non-ASCII text and control characters.
    QTest::newRow("keys before and after, escapes and nesting")
        << QJsonObject{{"command", "grab\"filtered\"\\data"},
                       {"aardvark", QJsonArray{1, "two", QJsonObject{{"x", 0.5}}}},
                       {"next", 5000.0},
                       {"zebra", QStringLiteral("\u00e4\u65e5\n\t\u0001")},
                       {"result", false}}
        << QStringList{"data"};
    QTest::newRow("two parts") << QJsonObject{{"result", true}} << QStringList{"data", "raw"};
    // An empty answer checks the case where the part is the object's only member, with no comma on
    // either side.
    QTest::newRow("only parts") << QJsonObject() << QStringList{"data"};
}

void TestJsonSampleWriter::answerWithPartsAsQtWritesIt()
{
    QFETCH(QJsonObject, answer);
    QFETCH(QStringList, partKeys);
    // The samples mix a fraction, a value written with an exponent, a NaN and an empty channel.
    const QVector<QVector<float>> samples{{1.5f, -0.25f, 1.0e12f, std::nanf("")}, {}, {3.0f}};
    QJsonObject expected = answer;
    JsonAnswerParts parts;
    {
        // While the scope lives, put hands the samples to parts. The expected object meanwhile
        // gets the array Qt itself would build, so both sides describe the same answer.
        JsonAnswerParts::Scope scope(parts);
        for (const QString& key : partKeys) {
            JsonAnswerParts::put(answer, key, samples);
            expected[key] = BaseDeredoCoreNodeCommand::channelWiseToJson(samples);
        }
    }
    QVERIFY(!parts.isEmpty());
    // toCompactJson must splice the stored samples into the object's compact text exactly where Qt
    // would have written the arrays.
    QCOMPARE(parts.toCompactJson(answer), QJsonDocument(expected).toJson(QJsonDocument::Compact));

    // A command that replaces its samples (say with an error value) is answered with what it put
    // last; a key it removed does not come back.
    answer[partKeys.first()] = QStringLiteral("replaced");
    expected[partKeys.first()] = QStringLiteral("replaced");
    QCOMPARE(parts.toCompactJson(answer), QJsonDocument(expected).toJson(QJsonDocument::Compact));
    // After the key is removed from the answer, the samples stored under it must not reappear in
    // the text.
    answer.remove(partKeys.first());
    expected.remove(partKeys.first());
    QCOMPARE(parts.toCompactJson(answer), QJsonDocument(expected).toJson(QJsonDocument::Compact));
}

void TestJsonSampleWriter::withoutScopeTheArrayIsBuilt()
{
    // WebSocket answers and the console have no scope: the samples go into the object itself.
    QJsonObject answer;
    // With no scope active, put writes a QJsonArray into the object; each float becomes a JSON
    // double, so 2.0f compares equal to the integer 2.
    JsonAnswerParts::put(answer, QStringLiteral("data"), {{0.5f, 2.0f}});
    QCOMPARE(answer.value(QStringLiteral("data")), QJsonValue(QJsonArray{QJsonArray{0.5, 2}}));

    // A scope ends with its block, and an inner scope gives the outer one back.
    JsonAnswerParts outer;
    JsonAnswerParts inner;
    {
        JsonAnswerParts::Scope outerScope(outer);
        {
            JsonAnswerParts::Scope innerScope(inner);
            // Only the innermost scope receives samples, so this part goes to inner.
            JsonAnswerParts::put(answer, QStringLiteral("inner"), {{1.0f}});
        }
        // Once innerScope has ended, outer is the active scope again.
        JsonAnswerParts::put(answer, QStringLiteral("outer"), {{2.0f}});
    }
    JsonAnswerParts::put(answer, QStringLiteral("after"), {{3.0f}});
    // isNull and not isUndefined: under a scope, put leaves the key in the object holding a null
    // value, and toCompactJson fills that place from the part it stored.
    QVERIFY(answer.value(QStringLiteral("inner")).isNull());
    QVERIFY(answer.value(QStringLiteral("outer")).isNull());
    QCOMPARE(answer.value(QStringLiteral("after")), QJsonValue(QJsonArray{QJsonArray{3}}));
    // The whole-valued sample 1.0f is written as 1, as Qt writes it.
    QVERIFY(inner.toCompactJson(answer).contains("\"inner\":[[1]]"));
    QVERIFY(outer.toCompactJson(answer).contains("\"outer\":[[2]]"));
}

// No application object is created, since none of these tests needs an event loop.
QTEST_APPLESS_MAIN(TestJsonSampleWriter)
#include "tst_jsonsamplewriter.moc"
