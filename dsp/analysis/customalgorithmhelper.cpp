/*
 * Builds the default custom algorithms, owned by the caller through the returned unique pointers.
 * Three band rhythm algorithms average over their channel lists and are hidden from the control.
 * Two formulas visible to the control combine them by name and are bounded to 0..100.
 */
#include "dsp/analysis/customalgorithmhelper.h"

#include "dsp/analysis/custommathalgorithm.h"
#include "dsp/analysis/customrhythmalgorithm.h"

std::vector<std::unique_ptr<CustomBCIAlgorithm>> CustomAlgorithmHelper::createDefaultAlgorithms()
{
    std::vector<std::unique_ptr<CustomBCIAlgorithm>> list;
    auto band = [&list](const char* name, double low, double high, const char* channels) {
        auto a = std::make_unique<CustomRhythmAlgorithm>(QString::fromLatin1(name), QStringLiteral("#FFF"),
                                                         low, high, QString::fromLatin1(channels),
                                                         CustomRhythmAlgorithm::ModeAverage);
        a->setVisibleToControl(false);
        list.push_back(std::move(a));
    };
    auto formula = [&list](const char* name, const char* text, const char* color) {
        auto a = std::make_unique<CustomMathAlgorithm>(QString::fromLatin1(name), QString::fromLatin1(color),
                                                       QString::fromLatin1(text));
        a->setVisibleToControl(true);
        a->setMinMax(0.0, 100.0);
        list.push_back(std::move(a));
    };
    // The band names smr1, beta1 and theta1 are the identifiers used in the formula texts below,
    // so renaming a band means changing those texts too.
    band("smr1", 12.5, 15.0, "T3,T4");
    band("beta1", 13.0, 18.0, "F3,F4,Fp1,Fp2");
    band("theta1", 13.0, 18.0, "T3,T4");
    formula("attention", "100*beta1/theta1", "#811fe3");
    formula("smr", "10*smr1", "#d2810d");
    return list;
}
