#pragma once

// A fuzz target calls noteAccepted() for an input its parser accepted (a file that opened, a
// packet that decoded). The smoke-test driver counts these, so a test can show that mutated
// inputs still get past the first checks; under libFuzzer nothing defines the hook and the call
// does nothing.
extern "C" __attribute__((weak)) void TalvimarkFuzzAccepted();

namespace fuzz {
inline void noteAccepted()
{
    if (TalvimarkFuzzAccepted)
        TalvimarkFuzzAccepted();
}
} // namespace fuzz
