#pragma once

#include "dsp/analysis/custombcialgorithm.h"

#include <memory>
#include <vector>

// The algorithms every engine starts with, after any user-defined ones:
//   "smr1"      12.5-15 Hz share over T3,T4      (hidden)
//   "beta1"     13-18 Hz share over F3,F4,Fp1,Fp2 (hidden)
//   "theta1"    13-18 Hz share over T3,T4        (hidden; the same band as beta1 on purpose:
//               the temporal channels are the reference of the attention ratio)
//   "attention" 100*beta1/theta1, clamped to 0..100
//   "smr"       10*smr1, clamped to 0..100
class CustomAlgorithmHelper
{
public:
    static std::vector<std::unique_ptr<CustomBCIAlgorithm>> createDefaultAlgorithms();
};
