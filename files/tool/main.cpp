// talvimark-file: look into recordings and make test recordings. `talvimark-file --help` (the
// text below) is the reference; the README shows the common calls.
// Exit status 0 on success, 2 with a one-line error on unusable input.

#include "devices/generatorvirtualdevice.h"
#include "files/edf/edffilereader.h"
#include "files/edfreader.h"
#include "files/edfwriter.h"
#include "files/tool/edfdumpsource.h"
#include "files/tool/sampletable.h"
#include "files/tool/textdumpsource.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaEnum>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

namespace {

// The exit status for every failure, whether the input is unusable or the file cannot be read.
constexpr int kUsage = 2;

int fail(const QString& message)
{
    // Each error is a single line on stderr, leaving stdout to the data.
    std::fprintf(stderr, "talvimark-file: %s\n", qPrintable(message));
    return kUsage;
}

void out(const QByteArray& text)
{
    // The bytes go out unchanged, so the output is exactly the UTF-8 given.
    std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
}

double seconds(qint64 ticks)
{
    return double(ticks) / EdfTime::TicksPerSecond;
}

// Every command and option; printed by --help and -h.
QByteArray helpText()
{
    // The --signal choices are the generator enum's keys in lower case, so the help text lists
    // whatever the enum holds.
    QStringList signalNames;
    const QMetaEnum e = QMetaEnum::fromType<GeneratorTypes::GeneratorType>();
    for (int i = 0; i < e.keyCount(); ++i)
        signalNames << QString::fromLatin1(e.key(i)).toLower();
    return QStringLiteral(
               "usage: talvimark-file COMMAND FILE [OPTIONS]\n"
               "       talvimark-file --help | -h\n"
               "\n"
               "Times are file time: seconds from the start date-time in the file's header, as the\n"
               "onsets in the file count them. The samples of a discontinuous (EDF+D/BDF+D) file keep\n"
               "their own times, so its gaps show.\n"
               "\n"
               "info FILE\n"
               "    Header, signals, annotations and warnings of an EDF/BDF file as one JSON object.\n"
               "    start: the header's start date-time (whole seconds, the zero of file time);\n"
               "    firstSample: file time of the first sample (the sub-second start of EDF+/BDF+);\n"
               "    duration: the span from the first sample to the end of the last record, gaps\n"
               "    included; dataSeconds: the time covered by data (records x record duration).\n"
               "\n"
               "dump FILE [--signals LIST] [--start SEC] [--end SEC] [--format csv|json]\n"
               "    Samples of an EDF/BDF or text data (.tdf) file: a time column, then one column\n"
               "    per signal. Values are the file's physical values as stored, as every EDF tool\n"
               "    shows them. Recordings made by this application store each sample negated (-x\n"
               "    for x microvolts), so their values have the opposite sign of what it displays.\n"
               "    --signals LIST  signals by label or by number (from 1, in the order info lists\n"
               "                    them), comma-separated, repeatable; they must share one rate.\n"
               "                    Default: the data signals at the rate of the first one.\n"
               "    --start SEC     first sample at or after this file time (default 0)\n"
               "    --end SEC       samples before this file time (default: to the end)\n"
               "    --format F      csv (default) or json {\"rate\",\"channels\",\"time\",\"data\"}\n"
               "\n"
               "write FILE --channels N --rate HZ --seconds S [--signal TYPE] [--annotation SEC:TEXT]...\n"
               "      [--speed X]\n"
               "    A test recording made by the application's EDF writer (EDF+ for .edf, BDF+ for\n"
               "    .bdf) from the signal generator, in one-second records.\n"
               "    --channels N      1 to 256 channels, named Ch1, Ch2, ...\n"
               "    --rate HZ         whole hertz, 1 to 100000\n"
               "    --seconds S       length; a partial last second is filled up with zeros\n"
               "    --signal TYPE     %1 (default sine)\n"
               "    --annotation SEC:TEXT  an annotation at SEC seconds, inside the recording;\n"
               "                      repeatable\n"
               "    --speed X         write at X times real time (default 0: as fast as possible)\n"
               "\n"
               "Exit status: 0 on success, 2 with a one-line error on unusable input.\n")
        .arg(signalNames.join(QStringLiteral(", ")))
        .toUtf8();
}

// Positional arguments in order, each option's values under its name without the dashes, and the
// first error met.
struct Options
{
    QStringList positional;
    QMap<QString, QStringList> values;
    QString error;
};

Options parseOptions(const QStringList& args, const QStringList& known)
{
    Options o;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        // An argument starting with "--" always takes the next argument as its value, even one
        // that looks like an option; everything else, including the command word, is positional.
        if (a.startsWith(QLatin1String("--"))) {
            const QString name = a.mid(2);
            // Parsing stops at the first unknown option.
            if (!known.contains(name)) {
                o.error = QStringLiteral("unknown option %1").arg(a);
                return o;
            }
            if (i + 1 >= args.size()) {
                o.error = QStringLiteral("option %1 needs a value").arg(a);
                return o;
            }
            // A repeated option accumulates values; ++i skips the value just taken.
            o.values[name].append(args[++i]);
        } else {
            o.positional << a;
        }
    }
    return o;
}

bool toDouble(const Options& o, const QString& name, double* value, bool required)
{
    // An absent option succeeds only when optional, leaving *value at the caller's default.
    if (!o.values.contains(name))
        return !required;
    bool ok = false;
    *value = o.values[name].last().toDouble(&ok);
    return ok && std::isfinite(*value);
}

int info(const QString& path)
{
    EdfFileReader reader;
    QString error;
    if (!reader.open(path, &error))
        return fail(QStringLiteral("%1: %2").arg(path, error));
    const EdfHeader& h = reader.header();
    QJsonObject o;
    // E.g. "BDF+D" for a discontinuous BDF+ file; a plain EDF or BDF file gets no suffix.
    QString format = QLatin1String(h.bdf ? "BDF" : "EDF");
    if (h.plus)
        format += QLatin1String(h.discontinuous ? "+D" : "+C");
    o.insert(QStringLiteral("format"), format);
    // An invalid start date-time is written as JSON null.
    o.insert(QStringLiteral("start"),
             h.startDateTime.isValid()
                 ? QJsonValue(h.startDateTime.toString(QStringLiteral("yyyy-MM-ddThh:mm:ss")))
                 : QJsonValue());
    // The span runs from the first sample to the latest record end: in an EDF+D file the gaps
    // belong to it, the time covered by data (dataSeconds) leaves them out. In seconds as
    // doubles, so that hostile onsets cannot overflow a sum.
    const double recordSeconds = seconds(h.recordDurationTicks);
    // Both start at 0, so a file without records reports 0 for firstSample and duration.
    double firstSample = 0, lastEnd = 0;
    for (qint64 r = 0; r < reader.recordCount(); ++r) {
        const double onset = seconds(reader.recordOnset(r));
        // min/max: a file whose records are out of order (warned about) still gets its extent.
        firstSample = r == 0 ? onset : std::min(firstSample, onset);
        // E.g. EDF+D records at 0 s and 10 s, each 1 s long, give firstSample 0, lastEnd 11,
        // duration 11 and dataSeconds 2.
        lastEnd = r == 0 ? onset + recordSeconds : std::max(lastEnd, onset + recordSeconds);
    }
    o.insert(QStringLiteral("firstSample"), firstSample);
    o.insert(QStringLiteral("records"), double(reader.recordCount()));
    o.insert(QStringLiteral("declaredRecords"), double(h.declaredRecords));
    o.insert(QStringLiteral("recordDuration"), recordSeconds);
    o.insert(QStringLiteral("duration"), lastEnd - firstSample);
    o.insert(QStringLiteral("dataSeconds"), double(reader.recordCount()) * recordSeconds);
    o.insert(QStringLiteral("patient"), h.patient);
    o.insert(QStringLiteral("recording"), h.recording);
    QJsonArray sigs;
    for (const EdfSignalHeader& s : h.signalList) {
        QJsonObject j;
        j.insert(QStringLiteral("label"), s.label);
        j.insert(QStringLiteral("annotation"), s.isAnnotation);
        j.insert(QStringLiteral("transducer"), s.transducer);
        j.insert(QStringLiteral("dimension"), s.dimension);
        j.insert(QStringLiteral("physicalMin"), s.physicalMin);
        j.insert(QStringLiteral("physicalMax"), s.physicalMax);
        j.insert(QStringLiteral("digitalMin"), s.digitalMin);
        j.insert(QStringLiteral("digitalMax"), s.digitalMax);
        j.insert(QStringLiteral("prefilter"), s.prefilter);
        j.insert(QStringLiteral("samplesPerRecord"), s.samplesPerRecord);
        // A zero record duration reports a rate of 0 rather than dividing by zero.
        j.insert(QStringLiteral("rate"),
                 h.recordDurationTicks > 0
                     ? double(s.samplesPerRecord) * EdfTime::TicksPerSecond / h.recordDurationTicks
                     : 0.0);
        sigs.append(j);
    }
    o.insert(QStringLiteral("signals"), sigs);
    QJsonArray anns;
    for (const EdfAnnotation& a : reader.annotations()) {
        QJsonObject j;
        j.insert(QStringLiteral("onset"), seconds(a.onset));
        // A negative duration is reported as 0.
        j.insert(QStringLiteral("duration"), a.duration < 0 ? 0.0 : seconds(a.duration));
        j.insert(QStringLiteral("text"), a.text);
        anns.append(j);
    }
    o.insert(QStringLiteral("annotations"), anns);
    // When EDFReader opens the file, its warnings replace those of EdfFileReader; otherwise the
    // first reader's warnings are kept.
    EDFReader channels(path);
    QStringList warnings = reader.warnings();
    if (channels.open())
        warnings = channels.warnings();
    o.insert(QStringLiteral("warnings"), QJsonArray::fromStringList(warnings));
    out(QJsonDocument(o).toJson(QJsonDocument::Indented));
    return 0;
}

int dump(const Options& o)
{
    const QString path = o.positional.value(1);
    // An end of -1 means no end, as EdfDumpSource::open reads it.
    double start = 0, end = -1;
    if (!toDouble(o, QStringLiteral("start"), &start, false) || start < 0)
        return fail(QStringLiteral("--start takes a number of seconds from the file's start, 0 or more"));
    // An --end given must lie after --start, e.g. --start 5 --end 5 is refused.
    if (!toDouble(o, QStringLiteral("end"), &end, false) ||
        (o.values.contains(QStringLiteral("end")) && end <= start))
        return fail(QStringLiteral("--end takes a number of seconds after --start"));
    // The last --format wins; without one the output is csv.
    const QString format = o.values.value(QStringLiteral("format"), {QStringLiteral("csv")}).last();
    if (format != QLatin1String("csv") && format != QLatin1String("json"))
        return fail(QStringLiteral("--format is csv or json"));
    // Every --signals occurrence is passed on as given.
    const QStringList signalArguments = o.values.value(QStringLiteral("signals"));

    QString error;
    std::unique_ptr<DumpSource> source;
    // The choice rests on the name alone: ".tdf" in any case reads as text data, and every other
    // file is tried as EDF/BDF.
    if (path.endsWith(QLatin1String(".tdf"), Qt::CaseInsensitive)) {
        auto text = std::make_unique<TextDumpSource>();
        if (!text->open(path, signalArguments, start, end, &error))
            return fail(error);
        source = std::move(text);
    } else {
        auto edf = std::make_unique<EdfDumpSource>();
        if (!edf->open(path, signalArguments, start, end, &error))
            return fail(error);
        // Warnings go to stderr after a successful open, keeping stdout for the table.
        for (const QString& w : edf->warnings())
            std::fprintf(stderr, "talvimark-file: warning: %s\n", qPrintable(w));
        source = std::move(edf);
    }
    if (!SampleTable::print(*source, format == QLatin1String("json"), stdout, &error))
        return fail(QStringLiteral("%1: %2").arg(path, error));
    return 0;
}

int write(const Options& o)
{
    const QString path = o.positional.value(1);
    double channels = 0, rate = 0, secs = 0, speed = 0;
    // Numbers are parsed as doubles and then checked to be whole, e.g. --channels 2.5 is refused.
    if (!toDouble(o, QStringLiteral("channels"), &channels, true) || channels < 1 || channels > 256 ||
        channels != std::floor(channels))
        return fail(QStringLiteral("--channels takes a whole number from 1 to 256"));
    if (!toDouble(o, QStringLiteral("rate"), &rate, true) || rate < 1 || rate > 100000 ||
        rate != std::floor(rate))
        return fail(QStringLiteral("--rate takes a whole number of hertz from 1 to 100000"));
    // The upper limit is a week, 604800 seconds.
    if (!toDouble(o, QStringLiteral("seconds"), &secs, true) || secs <= 0 || secs > 7 * 24 * 3600)
        return fail(QStringLiteral("--seconds takes a positive number (at most a week)"));
    // E.g. --seconds 0.001 rounds to 0 samples at 100 Hz and is refused, but gives 1 sample at
    // 1000 Hz.
    if (std::llround(secs * rate) < 1)
        return fail(QStringLiteral("--seconds %1 holds no sample at %2 Hz").arg(secs).arg(rate));
    if (!toDouble(o, QStringLiteral("speed"), &speed, false) || speed < 0)
        return fail(QStringLiteral("--speed takes a factor of real time (0: as fast as possible)"));
    int signalType = GeneratorTypes::Sine;
    if (o.values.contains(QStringLiteral("signal"))) {
        const QString name = o.values[QStringLiteral("signal")].last();
        const QMetaEnum e = QMetaEnum::fromType<GeneratorTypes::GeneratorType>();
        // Names match the enum keys regardless of case, and -1 marks that none matched.
        signalType = -1;
        for (int i = 0; i < e.keyCount(); ++i)
            if (name.compare(QLatin1String(e.key(i)), Qt::CaseInsensitive) == 0)
                signalType = e.value(i);
        if (signalType < 0) {
            QStringList names;
            for (int i = 0; i < e.keyCount(); ++i)
                names << QString::fromLatin1(e.key(i)).toLower();
            return fail(QStringLiteral("--signal is one of %1").arg(names.join(QStringLiteral(", "))));
        }
    }
    QVector<QPair<int, QString>> annotations;
    for (const QString& a : o.values.value(QStringLiteral("annotation"))) {
        // Only the first colon splits, so the text may hold colons; e.g. "2.5:eyes closed" gives
        // 2500 ms and "eyes closed".
        const int colon = a.indexOf(QLatin1Char(':'));
        bool ok = false;
        const double at = a.left(colon).toDouble(&ok);
        // The file holds whole records (a partial last second is padded), so an onset at the
        // end of a whole number of seconds lies past the data, where other readers (MNE) drop it.
        if (colon < 1 || !ok || !std::isfinite(at) || at < 0 || at > secs || at >= std::ceil(secs))
            return fail(
                QStringLiteral("--annotation takes SECONDS:TEXT within the recording, got \"%1\"").arg(a));
        // Onsets are handed on in whole milliseconds, rounded.
        annotations.append({int(std::llround(at * 1000)), a.mid(colon + 1)});
    }
    // The suffix is checked only after every option has passed.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix != QLatin1String("edf") && suffix != QLatin1String("bdf"))
        return fail(QStringLiteral("the file name must end in .edf or .bdf"));

    const int n = int(channels);
    const int hz = int(rate);
    QStringList names;
    for (int c = 0; c < n; ++c)
        names << QStringLiteral("Ch%1").arg(c + 1);
    EDFWriter writer(path, names, hz, {});
    if (!writer.isFileOpen())
        return fail(QStringLiteral("cannot create %1").arg(path));
    // Annotations are added before any data; a negative return means the writer refused the
    // annotation.
    for (const auto& a : annotations)
        if (writer.addAnnotation(a.second, a.first, 0) < 0)
            return fail(QStringLiteral("annotation \"%1\" does not fit a data record").arg(a.second));

    // The generator runs on a clock of our own: one tick per second of data, or at the asked
    // multiple of real time.
    GeneratorVirtualDevice generator;
    generator.setSettings(float(rate), 10.0f, 1.0f, 100.0f, names, signalType, 20.0f);
    qint64 clock = 1;
    // The lambda reads clock by reference, so each advance in the loop below is what the generator
    // sees next.
    generator.setClock([&clock] { return clock; });
    const qint64 total = qint64(std::llround(secs * rate));
    qint64 written = 0;
    // Generator and writer live in this thread, so the connection is direct and written is up to
    // date whenever the loop tests it.
    QObject::connect(&generator, &AbstractDevice::dataReady, &writer, [&](QVector<QVector<float>> block) {
        const qint64 left = total - written;
        if (left <= 0)
            return;
        // The last block is cut to the samples still owed, e.g. 60 left of a 256-sample block
        // keeps 60 per channel.
        if (block.value(0).size() > left)
            for (QVector<float>& ch : block)
                ch.resize(int(left));
        written += block.value(0).size();
        writer.writeData(block);
    });
    // At speed 0 the clock jumps a whole second per tick, producing data in fewer, larger blocks.
    const qint64 tickMs = speed > 0 ? GeneratorVirtualDevice::kTickMs : 1000;
    generator.onDataTimer(); // the first tick only starts the clock
    while (written < total) {
        clock += tickMs;
        generator.onDataTimer();
        // Each tick sleeps its length divided by the speed, e.g. at speed 2 each tick sleeps half
        // of its length in real time.
        if (speed > 0)
            QThread::usleep(qulonglong(double(tickMs) * 1000.0 / speed));
    }
    // A partial last second is kept, filled up with zeros to a whole record, rather than
    // dropped with any annotation inside it.
    writer.clearShift();
    // A failing close is the only sign here that writing the data went wrong.
    if (!writer.close())
        return fail(QStringLiteral("writing %1 failed").arg(path));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // stdout carries the data; library chatter would only get in the way of the one-line errors.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
        // Debug and info messages are dropped; warnings and worse reach stderr with the tool's
        // prefix.
        if (type != QtDebugMsg && type != QtInfoMsg)
            std::fprintf(stderr, "talvimark-file: %s\n", qPrintable(message));
    });
    QCoreApplication app(argc, argv);
    // The program name is dropped, so args[0] is the command.
    QStringList args = app.arguments().mid(1);
    // --help or -h anywhere in the arguments wins over everything else.
    if (args.contains(QLatin1String("--help")) || args.contains(QLatin1String("-h"))) {
        out(helpText());
        return 0;
    }
    const QString command = args.value(0);
    if (command == QLatin1String("info")) {
        // info takes exactly one file and no options.
        if (args.size() != 2)
            return fail(QStringLiteral("usage: talvimark-file info FILE"));
        return info(args[1]);
    }
    if (command == QLatin1String("dump")) {
        // The command word is parsed too and counts as the first positional argument, so a valid
        // call has exactly two.
        const Options o = parseOptions(args, {QStringLiteral("signals"), QStringLiteral("start"),
                                              QStringLiteral("end"), QStringLiteral("format")});
        if (!o.error.isEmpty())
            return fail(o.error);
        if (o.positional.size() != 2)
            return fail(
                QStringLiteral("usage: talvimark-file dump FILE [--signals LIST] [--start SEC] [--end SEC] "
                               "[--format csv|json]"));
        return dump(o);
    }
    if (command == QLatin1String("write")) {
        const Options o = parseOptions(args, {QStringLiteral("channels"), QStringLiteral("rate"),
                                              QStringLiteral("seconds"), QStringLiteral("signal"),
                                              QStringLiteral("annotation"), QStringLiteral("speed")});
        if (!o.error.isEmpty())
            return fail(o.error);
        if (o.positional.size() != 2)
            return fail(QStringLiteral("usage: talvimark-file write FILE --channels N --rate HZ --seconds S "
                                       "[--signal sine|random|...] [--annotation SEC:TEXT ...] [--speed X]"));
        return write(o);
    }
    // A missing or unknown command ends here.
    return fail(QStringLiteral("usage: talvimark-file info|dump|write FILE ... (--help lists the options)"));
}
