// Decode throughput of the headset's format-0 path and the belt's 21-channel path on one core,
// with the heap allocations made per packet. The only allocations expected are those of the
// emitted block itself: one for the channel list and one per channel.
#include "devices/ble/protocol/cinchwavepacketdecoder.h"
#include "devices/ble/protocol/talvimarkdatagrabber.h"

#include <QList>

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<long long> g_allocations{0};
}

// Qt's containers allocate with malloc, not operator new, so both are counted: the C allocator
// is interposed over glibc's (which stays reachable under its __libc_ names).
extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void __libc_free(void*);

void* malloc(std::size_t size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(size);
}

void* calloc(std::size_t n, std::size_t size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(n, size);
}

void* realloc(void* p, std::size_t size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(p, size);
}

void free(void* p)
{
    __libc_free(p);
}
}

void* operator new(std::size_t size)
{
    if (void* p = malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept
{
    free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    free(p);
}

namespace {
void put24(QByteArray& out, int value)
{
    const uint32_t u = uint32_t(value) & 0xFFFFFF;
    out.append(char(u >> 16)).append(char(u >> 8)).append(char(u));
}

QList<QByteArray> headsetPackets(int frames)
{
    QList<QByteArray> packets;
    uint8_t counter = 0;
    for (int f = 0; f < frames; ++f)
        for (int p = 0; p < 4; ++p) {
            QByteArray packet;
            packet.append(char(counter++)).append(char(0));
            for (int k = 0; k < 6; ++k)
                put24(packet, (f * 24 + p * 6 + k) * 37 - 100000);
            packets << packet;
        }
    return packets;
}

QByteArray belt21Packet()
{
    QByteArray p;
    for (int c = 0; c < 21; ++c)
        put24(p, 100000 + 1000 * c);
    for (int set = 1; set < 3; ++set) {
        uint64_t bitmap = 0;
        QByteArray values;
        for (int c = 0; c < 21; ++c) {
            const int code = (c + set) % 3; // byte, 16-bit and full values mixed
            bitmap |= uint64_t(code) << (2 * c);
            if (code == 0)
                values.append(char(c - 10));
            else if (code == 1)
                values.append(char(0x10)).append(char(0x02));
            else
                put24(values, -50000 + c);
        }
        for (int k = 0; k < 8; ++k)
            p.append(char(bitmap >> (8 * k)));
        p += values;
    }
    return p;
}

void BM_HeadsetFormat0(benchmark::State& state)
{
    const int channels = int(state.range(0));
    const QList<QByteArray> packets = headsetPackets(64); // 256 packets, counters wrap
    TalvimarkDataGrabber grabber(channels);
    long long packetsDone = 0, samples = 0;
    const long long before = g_allocations.load();
    for (auto _ : state) {
        for (const QByteArray& p : packets) {
            const auto block = grabber.addData(p);
            samples += block.isEmpty() ? 0 : block[0].size();
            benchmark::DoNotOptimize(block);
        }
        packetsDone += packets.size();
    }
    const long long allocations = g_allocations.load() - before;
    state.SetItemsProcessed(packetsDone);
    state.counters["allocs_per_packet"] = double(allocations) / double(packetsDone);
    // One block per four packets, of channels + 1 allocations.
    state.counters["block_allocs_per_packet"] = double(channels + 1) / 4.0;
    state.counters["lost"] = grabber.lostPackets();
    benchmark::DoNotOptimize(samples);
}
BENCHMARK(BM_HeadsetFormat0)->Arg(8)->Arg(2);

void BM_Belt21(benchmark::State& state)
{
    const QByteArray packet = belt21Packet();
    CinchwavePacketDecoder decoder(21);
    long long packetsDone = 0;
    const long long before = g_allocations.load();
    for (auto _ : state) {
        const auto block = decoder.decode(packet);
        benchmark::DoNotOptimize(block);
        ++packetsDone;
    }
    const long long allocations = g_allocations.load() - before;
    state.SetItemsProcessed(packetsDone);
    state.counters["allocs_per_packet"] = double(allocations) / double(packetsDone);
    state.counters["block_allocs_per_packet"] = 22;
}
BENCHMARK(BM_Belt21);
} // namespace

BENCHMARK_MAIN();
