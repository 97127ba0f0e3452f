// Runs a fuzz target without libFuzzer, as a quick regression test in every build: a fixed,
// reproducible series of random and mutated inputs (and the files named on the command line), so
// that the targets keep compiling and their own invariants keep holding as the parsers change.
// Usage: <target> [--iterations N] [--seconds S] [files...]
#include <QByteArray>
#include <QFile>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

int main(int argc, char** argv)
{
    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(&argc, &argv);
    long iterations = 4000;
    double seconds = 20.0;
    std::vector<const char*> files;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--iterations") && i + 1 < argc)
            iterations = std::atol(argv[++i]);
        else if (!std::strcmp(argv[i], "--seconds") && i + 1 < argc)
            seconds = std::atof(argv[++i]);
        else
            files.push_back(argv[i]);
    }
    for (const char* name : files) {
        QFile f(QString::fromLocal8Bit(name));
        if (!f.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read %s\n", name);
            return 2;
        }
        const QByteArray bytes = f.readAll();
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()));
    }

    std::mt19937 rng(20261212u);
    std::vector<uint8_t> input;
    const auto start = std::chrono::steady_clock::now();
    long done = 0;
    for (; done < iterations; ++done) {
        const unsigned kind = rng() % 4;
        if (kind == 0 || input.empty()) { // fresh bytes, mostly short
            const size_t length = rng() % 4 == 0 ? rng() % 4096 : rng() % 96;
            input.resize(length);
            for (uint8_t& b : input)
                b = uint8_t(rng());
        } else if (kind == 1) { // flip a few bytes of the previous input
            for (int k = 0; k < 4; ++k)
                input[rng() % input.size()] = uint8_t(rng());
        } else if (kind == 2) { // cut it
            input.resize(rng() % (input.size() + 1));
        } else { // grow it with printable text, which text parsers get further with
            const size_t extra = rng() % 64;
            for (size_t k = 0; k < extra; ++k)
                input.push_back(uint8_t(32 + rng() % 95));
        }
        LLVMFuzzerTestOneInput(input.data(), input.size());
        if ((done & 63) == 0 &&
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() > seconds)
            break;
    }
    std::printf("%ld inputs, no failure\n", done);
    return 0;
}
