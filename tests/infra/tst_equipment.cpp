/*
 * Qt Test cases for the equipment layer: BenchmarkTable name normalisation and tab-separated score
 * tables, WindowsSystemInfo combining injected sources with those tables, Linux probing of
 * cpuinfo, meminfo, sysfs and pci.ids, the timed MachineBenchmark with its JSON cache, and the
 * EquipmentCheck verdict. Most cases inject their inputs (lambdas, temporary files, a clock the
 * test advances) so results are exact. A few read the real machine or the shipped tables and skip
 * when those are absent. Constructing WindowsSystemInfo publishes its findings as GlobalConsole
 * statuses, which the test reads back.
 */
#include "infra/console/globalconsole.h"
#include "infra/equipment/benchmarktable.h"
#include "infra/equipment/equipmentcheck.h"
#include "infra/equipment/hardwareprobe.h"
#include "infra/equipment/machinebenchmark.h"
#include "infra/equipment/pciiddatabase.h"
#include "infra/equipment/windowssysteminfo.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Creates missing parent directories first, so fixtures can name nested paths such as
// drm/card0/device/vendor; returns false if the open fails or fewer bytes than given were written,
// and callers wrap it in QVERIFY.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

// QTest runs each private slot in declaration order; a slot with a _data partner runs once per row
// that the partner adds.
class TestEquipment : public QObject
{
    Q_OBJECT
private slots:
    void normaliseNames_data();
    void normaliseNames();
    void tableParsing();
    void lookupRules_data();
    void lookupRules();
    void shippedTablesFindEveryOwnKey_data();
    void shippedTablesFindEveryOwnKey();
    void systemInfoKeepsBestAdapter();
    void systemInfoWithoutMatches();
    void cpuInfoParsing_data();
    void cpuInfoParsing();
    void brandStringAgreesWithKernel();
    void drmAdaptersFromSysfs();
    void realPciIdsNamesKnownAdapter();
    void rendererCleanup_data();
    void rendererCleanup();
    void memInfo();
    void measurementWithInjectedClock();
    void measurementCache();
    void builtinWorkloadRuns();
    void equipmentVerdict_data();
    void equipmentVerdict();
};

// The processor rows drop (R) and (TM) in any case, the word CPU and everything from @ on, and
// trim leading spaces without changing case; names without those marks pass through unchanged. The
// graphics rows drop a leading NVIDIA and the word Graphics but keep Intel.
void TestEquipment::normaliseNames_data()
{
    QTest::addColumn<bool>("graphics");
    QTest::addColumn<QString>("raw");
    QTest::addColumn<QString>("expected");
    QTest::newRow("intel brand with clock") << false << "Intel(R) Core(TM) i5-8250U CPU @ 1.60GHz"
                                            << "Intel Core i5-8250U";
    // Lower-case (r) and (tm) are removed too, while the lone 0 before @ is kept, so only the
    // clock part is cut.
    QTest::newRow("padding and case") << false << "   intel(r) Xeon(tm) cpu E5-2670 0 @ 2.60GHz"
                                      << "intel Xeon E5-2670 0";
    QTest::newRow("amd brand") << false << "AMD Ryzen 5 3600 6-Core Processor"
                               << "AMD Ryzen 5 3600 6-Core Processor";
    QTest::newRow("nvidia adapter") << true << "NVIDIA GeForce GTX 1050"
                                    << "GeForce GTX 1050";
    QTest::newRow("intel adapter") << true << "Intel(R) UHD Graphics 620"
                                   << "Intel UHD 620";
}

void TestEquipment::normaliseNames()
{
    QFETCH(bool, graphics);
    QFETCH(QString, raw);
    QFETCH(QString, expected);
    // graphics picks which of the two static normalisers is compared against the same expected
    // column.
    QCOMPARE(graphics ? BenchmarkTable::normaliseGraphicsName(raw)
                      : BenchmarkTable::normaliseProcessorName(raw),
             expected);
}

// Of the nine lines only three keys survive: the comment has no tab, "three fields 1" has three
// fields, "abc" is not a score, "(R)(TM)" normalises to an empty key, the blank line is skipped
// and the two Dup lines share one key. A bare LF ending is accepted like CRLF.
void TestEquipment::tableParsing()
{
    const QString text = QStringLiteral("# comment without a tab\r\n"
                                        "Intel(R) Core(TM) i5-8250U CPU @ 1.60GHz\t5900\r\n"
                                        "three\tfields\t1\r\n"
                                        "\r\n"
                                        "no score\tabc\r\n"
                                        "(R)(TM)\t77\r\n"
                                        "Bare LF\t10\n"
                                        "Dup\t1\r\nDup\t2\r\n");
    const BenchmarkTable table = BenchmarkTable::fromText(text);
    QCOMPARE(table.size(), 3);
    // Keys are normalised on load, so the raw brand string is found under its normalised form, and
    // lookup ignores case, as "bare lf" shows.
    QCOMPARE(table.lookup(QStringLiteral("Intel Core i5-8250U")), 5900);
    QCOMPARE(table.lookup(QStringLiteral("bare lf")), 10);
    QCOMPARE(table.lookup(QStringLiteral("dup")), 2); // a later duplicate replaces the earlier one
    // A missing file yields an empty table rather than an error.
    QVERIFY(BenchmarkTable::fromFile(QStringLiteral("/nonexistent/cpu.txt")).isEmpty());

    // Regression: graphics keys kept " Graphics" and were never found by a normalised adapter name.
    const BenchmarkTable graphics = BenchmarkTable::fromText(
        QStringLiteral("Intel(R) UHD Graphics 620\t900\r\n"), BenchmarkTable::Kind::Graphics);
    // With Kind::Graphics the key is normalised by the graphics rules, so it becomes Intel UHD
    // 620, the same as the normalised adapter name.
    QCOMPARE(
        graphics.lookup(BenchmarkTable::normaliseGraphicsName(QStringLiteral("Intel(R) UHD Graphics 620"))),
        900);
}

// Scores come from the table built in lookupRules. The rows pin the order of rules: an exact
// case-insensitive match, then the first key in the order above that contains the name, then the
// first key contained in the name, else -1. For example "gtx 10" lies inside both GeForce keys and
// takes the 1050 entry, 5000.
void TestEquipment::lookupRules_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("expected");
    // Keys in table order: "GeForce GTX 1050" < "GeForce GTX 1050 Ti" < "Intel Core i5-8250U" < "Radeon RX
    // 580".
    QTest::newRow("exact beats contains") << "geforce gtx 1050" << 5000;
    QTest::newRow("exact other case") << "INTEL CORE I5-8250U" << 5900;
    QTest::newRow("first key containing the name") << "gtx 10" << 5000;
    QTest::newRow("key containing, later key") << "i5-8250" << 5900;
    // No key contains this name, but "Radeon RX 580" is contained in it once case is ignored,
    // giving 8600.
    QTest::newRow("key contained in the name") << "AMD Radeon RX 580 Series" << 8600;
    QTest::newRow("first contained key wins") << "GeForce GTX 1050 Ti with Max-Q" << 5000;
    QTest::newRow("no match") << "Matrox G200" << -1;
    // Regression: an empty brand string was "contained" in the first key and took its index.
    QTest::newRow("empty name") << "" << -1;
    // A name of spaces alone also misses instead of being found inside the first key.
    QTest::newRow("blank name") << "   " << -1;
}

void TestEquipment::lookupRules()
{
    QFETCH(QString, name);
    QFETCH(int, expected);
    // The rows are written in a different order from the sorted keys: the file lists the Ti entry
    // before the plain 1050, yet "gtx 10" returns 5000. So lookup follows the sorted order, not
    // the file order.
    const BenchmarkTable table =
        BenchmarkTable::fromText(QStringLiteral("Radeon RX 580\t8600\r\nGeForce GTX 1050 Ti\t6300\r\nGeForce "
                                                "GTX 1050\t5000\r\nIntel Core i5-8250U\t5900\r\n"));
    QCOMPARE(table.lookup(name), expected);
}

// Both rows take their paths from systemSources(), so the case checks the tables that ship with
// the build rather than fixtures.
void TestEquipment::shippedTablesFindEveryOwnKey_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("graphics");
    const WindowsSystemInfo::Sources sources = WindowsSystemInfo::systemSources();
    QTest::newRow("processors") << sources.processorTablePath << false;
    QTest::newRow("graphics") << sources.graphicsTablePath << true;
}

void TestEquipment::shippedTablesFindEveryOwnKey()
{
    // Every entry of a shipped table must be reachable: a key that normalises to a duplicate, or
    // that another key shadows, would silently give a machine the wrong index.
    QFETCH(QString, path);
    QFETCH(bool, graphics);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // A shipped table must begin with a "# " header line.
    QVERIFY(bytes.startsWith("# "));
    const BenchmarkTable table =
        BenchmarkTable::fromText(QString::fromUtf8(bytes),
                                 graphics ? BenchmarkTable::Kind::Graphics : BenchmarkTable::Kind::Processor);
    // At least 200 entries, so a truncated or misread file fails here.
    QVERIFY(table.size() >= 200);
    int checked = 0;
    // Splitting the raw bytes apart from fromText gives a second reading of the file to compare
    // against the parsed table.
    for (const QByteArray& raw : bytes.split('\n')) {
        const QList<QByteArray> fields = raw.trimmed().split('\t');
        // Only two-field lines are entries; the header and blank lines are skipped, as in
        // tableParsing.
        if (fields.size() != 2)
            continue;
        // Each entry line must still hold its CR after the split on LF, so the file keeps CRLF
        // endings throughout.
        QVERIFY2(raw.endsWith('\r'), raw.constData());
        const QString name = QString::fromUtf8(fields.at(0));
        const QString looked = graphics ? BenchmarkTable::normaliseGraphicsName(name)
                                        : BenchmarkTable::normaliseProcessorName(name);
        // The raw name is normalised the way a probed name would be and must return its own score,
        // so no other key captures it first.
        QVERIFY2(table.lookup(looked) == fields.at(1).toInt(), qPrintable(name));
        ++checked;
    }
    // Equal counts mean no two entry lines collapsed into one key. A duplicate would leave the
    // table with fewer keys than checked lines.
    QCOMPARE(checked, table.size());
}

// Both adapters match the table, and the higher score wins: MX150 at 3000 over the Intel adapter
// at 900. graphicsName keeps the raw description, prefix included, while processorName is the
// normalised form. GPU2 carries the better adapter and GPU3 the other.
void TestEquipment::systemInfoKeepsBestAdapter()
{
    QTemporaryDir dir;
    const QString cpu = dir.filePath(QStringLiteral("cpu.txt"));
    const QString gpu = dir.filePath(QStringLiteral("gpu.txt"));
    QVERIFY(writeFile(cpu, "Intel Core i5-8250U\t5900\r\n"));
    QVERIFY(writeFile(gpu, "Intel UHD Graphics 620\t900\r\nGeForce MX150\t3000\r\n"));
    WindowsSystemInfo::Sources sources;
    sources.processorBrand = [] { return QStringLiteral("Intel(R) Core(TM) i5-8250U CPU @ 1.60GHz"); };
    sources.graphicsAdapters = [] {
        // The two numbers after each description are the dedicated and shared sizes in Mb, -1 when
        // unknown, as the GPU2 Dedicated and Shared statuses below show.
        return QList<GraphicsAdapter>{{QStringLiteral("Intel(R) UHD Graphics 620"), -1, -1},
                                      {QStringLiteral("NVIDIA GeForce MX150"), 2048, 8000}};
    };
    sources.rendererString = [] { return QStringLiteral("Mesa Intel(R) UHD Graphics 620 (KBL GT2)"); };
    sources.totalMemoryMb = [] { return qint64(7850); };
    sources.processorTablePath = cpu;
    sources.graphicsTablePath = gpu;
    // Construction does the work: it reads both tables, picks the matches and publishes the
    // statuses checked below.
    const WindowsSystemInfo info(sources);
    QCOMPARE(info.processorIndex(), 5900);
    QCOMPARE(info.processorName(), QStringLiteral("Intel Core i5-8250U"));
    QCOMPARE(info.graphicsIndex(), 3000);
    QCOMPARE(info.graphicsName(), QStringLiteral("NVIDIA GeForce MX150"));
    QCOMPARE(info.adapterDescriptions().size(), 3);
    QCOMPARE(GlobalConsole::getStatus(QStringLiteral("CPU")), QStringLiteral("Intel Core i5-8250U"));
    QCOMPARE(GlobalConsole::getStatus(QStringLiteral("CPUMark")), QStringLiteral("5900"));
    QCOMPARE(GlobalConsole::getStatus(QStringLiteral("GPU2")), QStringLiteral("NVIDIA GeForce MX150"));
    QCOMPARE(GlobalConsole::getStatus(QStringLiteral("GPU2 Dedicated")), QStringLiteral("2048Mb Dedicated"));
    QCOMPARE(GlobalConsole::getStatus(QStringLiteral("GPU2 Shared")), QStringLiteral("8000Mb Shared"));
    QCOMPARE(GlobalConsole::getStatus(QStringLiteral("GPU3")), QStringLiteral("Intel(R) UHD Graphics 620"));
    QCOMPARE(GlobalConsole::getStatus(QStringLiteral("GPUMark")), QStringLiteral("3000"));
    QCOMPARE(GlobalConsole::getStatus(QStringLiteral("Memory")), QStringLiteral("7850Mb"));
}

// An empty brand with a missing processor table gives -1 and an empty name. When no adapter
// matches the shipped graphics table, graphicsName lists every description joined by newlines
// instead of choosing one.
void TestEquipment::systemInfoWithoutMatches()
{
    WindowsSystemInfo::Sources sources;
    sources.processorBrand = [] { return QString(); };
    sources.graphicsAdapters = [] {
        return QList<GraphicsAdapter>{{QStringLiteral("Unknown A"), -1, -1},
                                      {QStringLiteral("Unknown B"), -1, -1}};
    };
    sources.processorTablePath = QStringLiteral("/nonexistent/cpu.txt");
    sources.graphicsTablePath = WindowsSystemInfo::systemSources().graphicsTablePath;
    const WindowsSystemInfo info(sources);
    QCOMPARE(info.processorIndex(), -1);
    QVERIFY(info.processorName().isEmpty());
    QCOMPARE(info.graphicsIndex(), -1);
    QCOMPARE(info.graphicsName(), QStringLiteral("Unknown A\nUnknown B"));
}

// The rows show the fallback order: the first "model name" value, later processor blocks ignored;
// else a capitalised "Processor" line even when Hardware is present; else the Hardware board name;
// else an empty string. A lower-case "processor : 0" is never taken as a name.
void TestEquipment::cpuInfoParsing_data()
{
    QTest::addColumn<QString>("cpuInfo");
    QTest::addColumn<QString>("expected");
    QTest::newRow("x86")
        << "processor\t: 0\nvendor_id\t: GenuineIntel\nmodel name\t: Intel(R) Core(TM) i7-8700 "
           "CPU @ 3.20GHz\nflags\t\t: fpu\n\nprocessor\t: 1\nmodel name\t: other\n"
        << "Intel(R) Core(TM) i7-8700 CPU @ 3.20GHz";
    QTest::newRow("old arm") << "Processor\t: ARMv7 Processor rev 4 (v7l)\nHardware\t: BCM2835\n"
                             << "ARMv7 Processor rev 4 (v7l)";
    QTest::newRow("board only") << "processor\t: 0\nBogoMIPS\t: 108.00\nHardware\t: BCM2711\n"
                                << "BCM2711";
    QTest::newRow("nothing") << "processor\t: 0\n"
                             << "";
}

void TestEquipment::cpuInfoParsing()
{
    QFETCH(QString, cpuInfo);
    QFETCH(QString, expected);
    QCOMPARE(HardwareProbe::processorFromCpuInfo(cpuInfo), expected);
}

void TestEquipment::brandStringAgreesWithKernel()
{
    // The kernel prints the same identification leaves as "model name": an independent reading.
    const QString brand = HardwareProbe::x86BrandString();
    // x86BrandString is empty where no brand string can be read, so the case skips instead of
    // failing.
    if (brand.isEmpty())
        QSKIP("no x86 brand string on this processor");
    QFile file(QStringLiteral("/proc/cpuinfo"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString kernel = HardwareProbe::processorFromCpuInfo(QString::fromUtf8(file.readAll()));
    // Whitespace runs are collapsed on both sides before comparing, so only spacing may differ
    // between the two readings.
    QCOMPARE(brand.simplified(), kernel.simplified());
    // Where the x86 brand string exists, processorBrand returns exactly it.
    QCOMPARE(HardwareProbe::processorBrand(), brand);
}

// A fake sysfs tree and a small pci.ids fixture make the adapter list exact.
void TestEquipment::drmAdaptersFromSysfs()
{
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("drm"));
    QVERIFY(writeFile(root + "/card0/device/vendor", "0x10de\n"));
    QVERIFY(writeFile(root + "/card0/device/device", "0x1c81\n"));
    QVERIFY(writeFile(root + "/card0-HDMI-A-1/device/vendor", "0x9999\n"));
    QVERIFY(writeFile(root + "/card0-HDMI-A-1/device/device", "0x9999\n"));
    QVERIFY(writeFile(root + "/card1/device/vendor", "0x1002\n"));
    QVERIFY(writeFile(root + "/card1/device/device", "0x67df\n"));
    // 8589934592 bytes divided by 1048576 gives the 8192 Mb checked for card1. card0 has no such
    // file and reports -1.
    QVERIFY(writeFile(root + "/card1/device/mem_info_vram_total", "8589934592\n"));
    // An unparsable vendor id drops card2 from the result.
    QVERIFY(writeFile(root + "/card2/device/vendor", "garbage\n"));
    QVERIFY(writeFile(root + "/card2/device/device", "0x1\n"));
    QVERIFY(writeFile(root + "/card10/device/vendor", "0x8086\n"));
    QVERIFY(writeFile(root + "/card10/device/device", "0xffff\n"));
    const QString ids = dir.filePath(QStringLiteral("pci.ids"));
    // The device's bracketed name is used in place of the chip name, the vendor becomes a short
    // prefix (NVIDIA, AMD, Intel), and the subsystem line under 67df does not replace the device
    // name. The trailing C 03 class section is not read as vendor entries.
    QVERIFY(writeFile(ids, "# fixture\n"
                           "1002  Advanced Micro Devices, Inc. [AMD/ATI]\n"
                           "\t67df  Ellesmere [Radeon RX 470/480/570/570X/580/580X/590]\n"
                           "\t\t1002 0b31  Radeon RX 580\n"
                           "10de  NVIDIA Corporation\n"
                           "\t1c81  GP107 [GeForce GTX 1050]\n"
                           "8086  Intel Corporation\n"
                           "C 03  Display controller\n"
                           "\t00  VGA compatible controller\n"));
    const QList<GraphicsAdapter> adapters = HardwareProbe::graphicsAdapters(root, ids);
    // Three of the five directories remain: card0, card1 and card10. The connector entry
    // card0-HDMI-A-1 and card2 are dropped.
    QCOMPARE(adapters.size(), 3);
    QCOMPARE(adapters.at(0).description, QStringLiteral("NVIDIA GeForce GTX 1050"));
    QCOMPARE(adapters.at(0).dedicatedMb, qint64(-1));
    QCOMPARE(adapters.at(1).description, QStringLiteral("AMD Radeon RX 470/480/570/570X/580/580X/590"));
    QCOMPARE(adapters.at(1).dedicatedMb, qint64(8192));
    // Vendor 8086 is in the fixture but device ffff is not, so the description falls back to the
    // vendor prefix with the raw ids.
    QCOMPARE(adapters.at(2).description, QStringLiteral("Intel PCI 8086:ffff"));

    // The descriptions reach the shipped table's entries.
    const BenchmarkTable table = BenchmarkTable::fromFile(
        WindowsSystemInfo::systemSources().graphicsTablePath, BenchmarkTable::Kind::Graphics);
    QVERIFY(table.lookup(BenchmarkTable::normaliseGraphicsName(adapters.at(0).description)) > 0);
    QVERIFY(table.lookup(BenchmarkTable::normaliseGraphicsName(adapters.at(1).description)) > 0);
}

void TestEquipment::realPciIdsNamesKnownAdapter()
{
    // Uses whatever pci.ids a default-constructed database finds, and skips when none is
    // available. An unknown device id gives an empty device name.
    const PciIdDatabase database;
    if (!database.isAvailable())
        QSKIP("pci.ids is not installed");
    const PciIdDatabase::Names nvidia = database.lookup(0x10de, 0x1c81);
    QVERIFY(nvidia.vendor.contains(QStringLiteral("NVIDIA")));
    QVERIFY2(nvidia.device.contains(QStringLiteral("GeForce GTX 1050")), qPrintable(nvidia.device));
    const PciIdDatabase::Names intel = database.lookup(0x8086, 0x5917);
    QVERIFY2(intel.device.contains(QStringLiteral("UHD Graphics 620")), qPrintable(intel.device));
    QVERIFY(database.lookup(0x10de, 0xfffe).device.isEmpty());
}

// Cleanup drops a leading "Mesa ", everything from the first '/', and a trailing parenthesised
// part. (R) stays, because this is not the table normalisation.
void TestEquipment::rendererCleanup_data()
{
    QTest::addColumn<QString>("renderer");
    QTest::addColumn<QString>("expected");
    QTest::newRow("mesa intel") << "Mesa Intel(R) UHD Graphics 620 (KBL GT2)"
                                << "Intel(R) UHD Graphics 620";
    QTest::newRow("nvidia") << "NVIDIA GeForce GTX 1050/PCIe/SSE2"
                            << "NVIDIA GeForce GTX 1050";
    QTest::newRow("amd") << "AMD Radeon RX 580 Series (polaris10, LLVM 15.0.6, DRM 3.49)"
                         << "AMD Radeon RX 580 Series";
    QTest::newRow("software") << "llvmpipe (LLVM 15.0.6, 256 bits)"
                              << "llvmpipe";
}

void TestEquipment::rendererCleanup()
{
    QFETCH(QString, renderer);
    QFETCH(QString, expected);
    QCOMPARE(HardwareProbe::cleanRendererString(renderer), expected);
}

void TestEquipment::memInfo()
{
    // 16303120 kB divided by 1024 is about 15921.02, reported as 15921 Mb. Without a MemTotal line
    // the result is -1, and the overload without arguments must read a positive size from the real
    // machine.
    QCOMPARE(HardwareProbe::totalMemoryMb(QStringLiteral("MemTotal:       16303120 kB\nMemFree: 1 kB\n")),
             qint64(15921));
    QCOMPARE(HardwareProbe::totalMemoryMb(QStringLiteral("MemFree: 1 kB\n")), qint64(-1));
    QVERIFY(HardwareProbe::totalMemoryMb() > 0);
}

void TestEquipment::measurementWithInjectedClock()
{
    // 31.25 ms per device-second and per workload: exact in binary, so the device count is exact.
    auto now = std::make_shared<qint64>(0);
    int calls = 0;
    MachineBenchmark benchmark(QString(), QStringLiteral("1"));
    benchmark.setClock([now] { return *now; });
    // With no workloads the result is not valid.
    QVERIFY(!benchmark.measure(100).valid);
    benchmark.addWorkload(QStringLiteral("pipeline"), [now, &calls] {
        *now += 31250000;
        ++calls;
    });
    MachineBenchmark::Result r = benchmark.measure(100);
    QVERIFY(r.valid);
    QCOMPARE(r.secondsPerDevice, 0.03125);
    // The numbers fit half a second divided by seconds per device, rounded down: 0.5 / 0.03125 =
    // 16 here, and later 0.5 / 0.0625 = 8 and 0.5 / 2.0 = 0.25, which becomes 0.
    QCOMPARE(r.devices, 16);
    QVERIFY(calls >= 1 && calls <= 5); // the budget (100 ms) bounds the runs
    // A second workload costs another 31.25 ms, so the sum is 0.0625 s and the count halves to 8.
    benchmark.addWorkload(QStringLiteral("traces"), [now] { *now += 31250000; });
    r = benchmark.measure(1000);
    QCOMPARE(r.devices, 8);
    // Zero time is capped at MaxDevices instead of being divided into.
    QCOMPARE(MachineBenchmark::devicesFor(0.0), MachineBenchmark::MaxDevices);
    QCOMPARE(MachineBenchmark::devicesFor(2.0), 0);
}

// run() reuses a cached result only when both the version and the workload names match. A new
// version, a new workload set or a corrupt file each lead to a fresh measurement, which is written
// back.
void TestEquipment::measurementCache()
{
    QTemporaryDir dir;
    // The sub directory does not exist yet, so saving has to create it before the file can exist.
    const QString cache = dir.filePath(QStringLiteral("sub/benchmark.json"));
    auto now = std::make_shared<qint64>(0);
    auto calls = std::make_shared<int>(0);
    // Each call builds a fresh benchmark, so only the cache file carries state between runs. The
    // clock and counter are shared pointers and outlive the returned objects.
    auto make = [&](const QString& version, const QString& workload) {
        auto b = std::make_unique<MachineBenchmark>(cache, version);
        b->setClock([now] { return *now; });
        b->addWorkload(workload, [now, calls] {
            *now += 62500000;
            ++*calls;
        });
        return b;
    };
    const MachineBenchmark::Result first = make("1.0", "pipeline")->run(100);
    QVERIFY(first.valid && !first.fromCache);
    QCOMPARE(first.devices, 8);
    QVERIFY(QFile::exists(cache));
    const int callsAfterFirst = *calls;

    const MachineBenchmark::Result again = make("1.0", "pipeline")->run(100);
    QVERIFY(again.fromCache);
    QCOMPARE(again.devices, 8);
    // The workload counter has not moved, so the cached run measured nothing.
    QCOMPARE(*calls, callsAfterFirst);

    QVERIFY(!make("1.1", "pipeline")->run(100).fromCache);        // new version measures again
    QVERIFY(!make("1.1", "pipeline+traces")->run(100).fromCache); // so does a new workload set
    QVERIFY(writeFile(cache, "{ not json"));
    const MachineBenchmark::Result repaired = make("1.1", "pipeline+traces")->run(100);
    QVERIFY(repaired.valid && !repaired.fromCache);
    // The file rewritten by the repaired run is reused by the next identical configuration.
    QVERIFY(make("1.1", "pipeline+traces")->run(100).fromCache);
}

// Real-time smoke test: the built-in workload must take measurable time, and the count must equal
// devicesFor of that time on any machine.
void TestEquipment::builtinWorkloadRuns()
{
    MachineBenchmark benchmark(QString(), QStringLiteral("x"));
    benchmark.addWorkload(QStringLiteral("filters"), MachineBenchmark::builtinFilterWorkload());
    const MachineBenchmark::Result r = benchmark.measure(50);
    QVERIFY(r.valid);
    QVERIFY(r.secondsPerDevice > 0.0);
    QCOMPARE(r.devices, MachineBenchmark::devicesFor(r.secondsPerDevice));
}

// The rows place the limits at a CPU index of 2000 and a graphics index of 920: those values pass
// and 1999 and 919 fail. An unknown index of -1 never sets a part flag. The measured flag is set
// only in the row where 1 device falls short of 2 wanted, and -1 means no measurement.
void TestEquipment::equipmentVerdict_data()
{
    QTest::addColumn<int>("cpu");
    QTest::addColumn<int>("gpu");
    QTest::addColumn<int>("measuredDevices");
    QTest::addColumn<int>("wanted");
    QTest::addColumn<bool>("cpuLow");
    QTest::addColumn<bool>("gpuLow");
    QTest::addColumn<bool>("measuredLow");
    QTest::newRow("all fine") << 2000 << 920 << 0 << 4 << false << false << false;
    QTest::newRow("both just below") << 1999 << 919 << 10 << 1 << true << true << false;
    QTest::newRow("unknown parts, enough measured") << -1 << -1 << 4 << 4 << false << false << false;
    QTest::newRow("unknown gpu, too slow") << 5000 << -1 << 1 << 2 << false << false << true;
    QTest::newRow("no measurement") << -1 << -1 << -1 << 1 << false << false << false;
}

void TestEquipment::equipmentVerdict()
{
    QFETCH(int, cpu);
    QFETCH(int, gpu);
    QFETCH(int, measuredDevices);
    QFETCH(int, wanted);
    MachineBenchmark::Result measured;
    // A measuredDevices of -1 clears valid, and the device count is clamped to 0.
    measured.valid = measuredDevices >= 0;
    measured.devices = std::max(measuredDevices, 0);
    const EquipmentCheck check = EquipmentCheck::assess(cpu, gpu, measured, wanted);
    QTEST(check.processorInsufficient, "cpuLow");
    QTEST(check.graphicsInsufficient, "gpuLow");
    QTEST(check.measurementInsufficient, "measuredLow");
}

QTEST_GUILESS_MAIN(TestEquipment)
#include "tst_equipment.moc"
