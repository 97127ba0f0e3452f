// Runs a fuzz target without libFuzzer, as a quick regression test in every build: the seed
// files first, each as it is, then a fixed, reproducible series of inputs mutated from them (and
// a few of fresh random bytes), so that the targets keep compiling, their invariants keep
// holding as the parsers change, and the mutated inputs reach past the parsers' first checks.
// Usage: <target> [--iterations N] [--seconds S] [--min-accepted N] [file or folder...]
// Every file of a folder is a seed. With --min-accepted, fewer accepted inputs than N (counted by
// the target through fuzzaccepted.h) fail the run: the seeds no longer reach the parser.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {
long g_accepted = 0;

using Bytes = std::vector<uint8_t>;

bool readSeeds(const QString& path, std::vector<Bytes>* seeds)
{
    const QFileInfo info(path);
    QStringList files;
    if (info.isDir()) {
        for (const QFileInfo& f : QDir(path).entryInfoList(QDir::Files, QDir::Name))
            files << f.filePath();
    } else {
        files << path;
    }
    for (const QString& name : files) {
        QFile f(name);
        if (!f.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(name));
            return false;
        }
        const QByteArray bytes = f.readAll();
        seeds->emplace_back(bytes.begin(), bytes.end());
    }
    return true;
}

// Changes that keep most of a valid input intact, so that the result still passes the early
// checks and reaches deeper code.
void mutate(Bytes& input, const std::vector<Bytes>& seeds, std::mt19937& rng)
{
    static const char* const kTokens[] = {"0",      "-1",       "+",    "999999999999", "1e9",
                                          " ",      "\x14",     "\x15", "\0",           "99999999",
                                          "-32768", "0.000001", "\xff", "EDF+D"};
    const unsigned kind = rng() % 7;
    if (input.empty() || kind == 0) { // flip a few bytes
        if (input.empty())
            input.push_back(uint8_t(rng()));
        for (int k = 0, n = 1 + rng() % 4; k < n; ++k)
            input[rng() % input.size()] = uint8_t(rng());
    } else if (kind == 1) { // cut it
        input.resize(rng() % (input.size() + 1));
    } else if (kind == 2) { // overwrite with a token that numeric and framing fields react to
        const char* token = kTokens[rng() % (sizeof(kTokens) / sizeof(kTokens[0]))];
        const size_t length = std::max<size_t>(1, std::strlen(token));
        const size_t at = rng() % input.size();
        for (size_t k = 0; k < length && at + k < input.size(); ++k)
            input[at + k] = uint8_t(token[k]);
    } else if (kind == 3) { // grow it with printable text
        for (size_t k = 0, n = rng() % 64; k < n; ++k)
            input.push_back(uint8_t(32 + rng() % 95));
    } else if (kind == 4) { // repeat a chunk
        const size_t at = rng() % input.size();
        const size_t length = std::min<size_t>(input.size() - at, 1 + rng() % 256);
        const Bytes chunk(input.begin() + long(at), input.begin() + long(at + length));
        input.insert(input.begin() + long(rng() % (input.size() + 1)), chunk.begin(), chunk.end());
    } else if (kind == 5 && !seeds.empty()) { // splice in a piece of another seed
        const Bytes& other = seeds[rng() % seeds.size()];
        if (!other.empty()) {
            const size_t from = rng() % other.size();
            const size_t length = std::min<size_t>(other.size() - from, 1 + rng() % 128);
            const size_t at = rng() % input.size();
            for (size_t k = 0; k < length; ++k) {
                if (at + k < input.size())
                    input[at + k] = other[from + k];
                else
                    input.push_back(other[from + k]);
            }
        }
    } else { // erase a stretch
        const size_t at = rng() % input.size();
        const size_t length = std::min<size_t>(input.size() - at, 1 + rng() % 32);
        input.erase(input.begin() + long(at), input.begin() + long(at + length));
    }
}
} // namespace

extern "C" void TalvimarkFuzzAccepted()
{
    ++g_accepted;
}

int main(int argc, char** argv)
{
    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(&argc, &argv);
    long iterations = 4000;
    double seconds = 20.0;
    long minAccepted = 0;
    std::vector<Bytes> seeds;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--iterations") && i + 1 < argc)
            iterations = std::atol(argv[++i]);
        else if (!std::strcmp(argv[i], "--seconds") && i + 1 < argc)
            seconds = std::atof(argv[++i]);
        else if (!std::strcmp(argv[i], "--min-accepted") && i + 1 < argc)
            minAccepted = std::atol(argv[++i]);
        else if (!readSeeds(QString::fromLocal8Bit(argv[i]), &seeds))
            return 2;
    }
    long done = 0;
    for (const Bytes& seed : seeds) {
        LLVMFuzzerTestOneInput(seed.data(), seed.size());
        ++done;
    }
    const long seedsAccepted = g_accepted;

    std::mt19937 rng(20261212u);
    Bytes input;
    const auto start = std::chrono::steady_clock::now();
    for (long i = 0; i < iterations; ++i, ++done) {
        const unsigned pick = rng() % 8;
        if (seeds.empty() || pick == 0) { // fresh bytes, mostly short: the rejection paths
            const size_t length = rng() % 4 == 0 ? rng() % 4096 : rng() % 96;
            input.resize(length);
            for (uint8_t& b : input)
                b = uint8_t(rng());
        } else if (pick <= 3 || input.empty()) { // a seed with a few changes
            input = seeds[rng() % seeds.size()];
            for (int k = 0, n = 1 + rng() % 3; k < n; ++k)
                mutate(input, seeds, rng);
        } else { // keep changing the previous input
            mutate(input, seeds, rng);
        }
        LLVMFuzzerTestOneInput(input.data(), input.size());
        if ((i & 63) == 0 &&
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() > seconds)
            break;
    }
    std::printf("%ld inputs (%zu seeds, %ld of them accepted), %ld accepted, no failure\n", done,
                seeds.size(), seedsAccepted, g_accepted);
    if (g_accepted < minAccepted) {
        std::printf("FAIL: fewer than %ld inputs accepted: the seeds no longer reach the parser\n",
                    minAccepted);
        return 1;
    }
    return 0;
}
