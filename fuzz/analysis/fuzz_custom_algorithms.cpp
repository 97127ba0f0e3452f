// Custom-algorithm inputs that settings and the command API can carry: the JSON form of a
// band-share algorithm and formula texts. First byte selects the target.
//  - formula: the guard must never crash or hang; whatever it accepts must evaluate in the script
//    engine without any error (the guard is meant to accept only plain arithmetic the engine
//    reads), and a formula algorithm must return a finite or infinite number, never NaN;
//  - JSON: the factory must never crash, and an algorithm it returns must process spectra.
#include "dsp/analysis/custommathalgorithm.h"
#include "dsp/analysis/customrhythmalgorithm.h"
#include "dsp/analysis/formulavalidator.h"
#include "fuzz/fuzzaccepted.h"

#include <QCoreApplication>
#include <QJSEngine>
#include <QString>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// Destroyed with the other statics at exit, before the leak check: the script engine's own heap
// is not visible to LeakSanitizer, so whatever only that heap refers to would read as leaked
// while the engine lives.
QJSEngine* engine()
{
    static const std::unique_ptr<QJSEngine> e = std::make_unique<QJSEngine>();
    return e.get();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 8192)
        return 0;
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char*>(data + 1), static_cast<int>(size - 1));
    if (data[0] & 1) {
        QString why;
        if (FormulaValidator::validate(text, &why)) {
            fuzz::noteAccepted();
            const QJSValue result = engine()->evaluate(text, QString(), 1);
            if (result.isError()) {
                std::fprintf(stderr, "accepted formula failed: %s -> %s\n", qPrintable(text),
                             qPrintable(result.toString()));
                std::abort();
            }
        } else if (why.isEmpty()) {
            std::abort(); // a refusal always says why
        }
        CustomMathAlgorithm a(QStringLiteral("f"), QStringLiteral("#F00"), text);
        a.setVariableValues({{"beta1", 20.0}, {"theta1", 0.0}, {"smr", 1.5}});
        QVector<QVector<float>> none;
        if (std::isnan(a.processSpectrumData(none, 1.0f)))
            std::abort();
    } else {
        auto a = CustomRhythmAlgorithm::fromJson(text);
        if (a) {
            fuzz::noteAccepted();
            a->setDeviceChannels({"Fp1", "Fp2", "T3", "T4"});
            QVector<QVector<float>> spectra{QVector<float>(65, 1.0f), QVector<float>(65, 0.0f)};
            const double v = a->processSpectrumData(spectra, 0.5f);
            if (!(v >= 0.0 && v <= 100.0))
                std::abort();
        }
    }
    return 0;
}
