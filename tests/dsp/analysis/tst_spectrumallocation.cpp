// The steady data path of the spectrum analyzer must not allocate: once the first frames have
// sized the buffers, feeding one step per call and computing a spectrum and its rhythm map
// performs no heap allocation. malloc is interposed (glibc) to count allocations.
#include "dsp/analysis/spectrumanalyzer.h"

#include <QtTest>

#include <atomic>
#include <cmath>
#include <cstddef>

// Sanitizer runtimes own malloc themselves; counting is left to the plain build there.
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define TALVIMARK_NO_MALLOC_COUNT 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TALVIMARK_NO_MALLOC_COUNT 1
#endif
#if defined(__GLIBC__) && !defined(TALVIMARK_NO_MALLOC_COUNT)
#define TALVIMARK_MALLOC_COUNT 1
namespace {
std::atomic<long> g_allocations{0};
} // namespace

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* p, size_t size);

void* malloc(size_t size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(size);
}

void* calloc(size_t count, size_t size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(count, size);
}

void* realloc(void* p, size_t size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(p, size);
}
}
#endif

class TestSpectrumAllocation : public QObject
{
    Q_OBJECT
private slots:
    void steadyPathDoesNotAllocate_data();
    void steadyPathDoesNotAllocate();
};

void TestSpectrumAllocation::steadyPathDoesNotAllocate_data()
{
    QTest::addColumn<float>("percent");
    QTest::newRow("no taper") << 0.0f;
    QTest::newRow("50 % taper") << 50.0f;
}

void TestSpectrumAllocation::steadyPathDoesNotAllocate()
{
#if !defined(TALVIMARK_MALLOC_COUNT)
    QSKIP("allocation counting needs glibc without a sanitizer runtime");
#else
    QFETCH(float, percent);
    SpectrumAnalyzer a;
    a.addRhythm(QStringLiteral("alpha"), 8, 14);
    a.addRhythm(QStringLiteral("beta"), 14, 35);
    a.addRhythm(QStringLiteral("theta"), 4, 8);
    a.addRhythm(QStringLiteral("delta"), 0.5f, 4);
    a.addRhythm(QStringLiteral("gamma"), 35, 50);
    a.configure(250.0f, 4.0f, 0.5f, percent);
    const int step = a.getStepLength();
    QVector<QVector<float>> blocks;
    for (int b = 0; b < 16; ++b) {
        QVector<float> block(step);
        for (int i = 0; i < step; ++i)
            block[i] = static_cast<float>(10.0 * std::sin(0.25 * (b * step + i)) + 0.1 * i);
        blocks.append(block);
    }
    // Warm-up: fills the window and sizes the spectrum, the FFT plan, the taper and the map.
    for (int i = 0; i < 16; ++i)
        a.addDataSample(blocks[i % 16]);

    int frames = 0;
    const long before = g_allocations.load();
    for (int i = 0; i < 64; ++i) {
        const QVector<float> spectrum = a.addDataSample(blocks[i % 16]);
        frames += spectrum.isEmpty() ? 0 : 1;
    }
    const long allocations = g_allocations.load() - before;
    QCOMPARE(frames, 64);
    QCOMPARE(allocations, 0L);
    QCOMPARE(a.getLastRhythms().size(), 6);

    // The counter itself works: a caller that keeps the previous spectrum makes the next frame
    // detach it, which is an allocation.
    const long keptBefore = g_allocations.load();
    const QVector<float> kept = a.addDataSample(blocks[0]);
    a.addDataSample(blocks[1]);
    QVERIFY(g_allocations.load() > keptBefore);
    QVERIFY(!kept.isEmpty());
#endif
}

QTEST_GUILESS_MAIN(TestSpectrumAllocation)
#include "tst_spectrumallocation.moc"
