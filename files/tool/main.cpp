// talvimark-file: look into recordings and make test recordings.
//   info FILE                         header, signals, annotations and warnings as one JSON object
//   dump FILE [--start S] [--end S] [--format csv|json]
//                                     the samples as EDFReader returns them (also ".tdf" files)
//   write FILE --channels N --rate HZ --seconds S [--signal sine|random|...]
//              [--annotation SEC:TEXT ...] [--speed X]
//                                     a recording made by EDFWriter from the signal generator
// Exit status 0 on success, 2 with a one-line error on unusable input.

#include "devices/generatorvirtualdevice.h"
#include "files/edf/edffilereader.h"
#include "files/edfreader.h"
#include "files/edfwriter.h"
#include "files/textdatafile.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaEnum>
#include <QThread>

#include <cmath>
#include <cstdio>
#include <memory>

namespace {

constexpr int kUsage = 2;

int fail(const QString& message)
{
    std::fprintf(stderr, "talvimark-file: %s\n", qPrintable(message));
    return kUsage;
}

void out(const QByteArray& text)
{
    std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
}

QByteArray number(double v)
{
    return QByteArray::number(v, 'g', 10);
}

double seconds(qint64 ticks)
{
    return double(ticks) / EdfTime::TicksPerSecond;
}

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
        if (a.startsWith(QLatin1String("--"))) {
            const QString name = a.mid(2);
            if (!known.contains(name)) {
                o.error = QStringLiteral("unknown option %1").arg(a);
                return o;
            }
            if (i + 1 >= args.size()) {
                o.error = QStringLiteral("option %1 needs a value").arg(a);
                return o;
            }
            o.values[name].append(args[++i]);
        } else {
            o.positional << a;
        }
    }
    return o;
}

bool toDouble(const Options& o, const QString& name, double* value, bool required)
{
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
    QString format = QLatin1String(h.bdf ? "BDF" : "EDF");
    if (h.plus)
        format += QLatin1String(h.discontinuous ? "+D" : "+C");
    o.insert(QStringLiteral("format"), format);
    o.insert(QStringLiteral("start"),
             h.startDateTime.isValid()
                 ? QJsonValue(h.startDateTime.toString(QStringLiteral("yyyy-MM-ddThh:mm:ss")))
                 : QJsonValue());
    o.insert(QStringLiteral("records"), double(reader.recordCount()));
    o.insert(QStringLiteral("declaredRecords"), double(h.declaredRecords));
    o.insert(QStringLiteral("recordDuration"), seconds(h.recordDurationTicks));
    o.insert(QStringLiteral("duration"), seconds(reader.durationTicks()));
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
        j.insert(QStringLiteral("duration"), a.duration < 0 ? 0.0 : seconds(a.duration));
        j.insert(QStringLiteral("text"), a.text);
        anns.append(j);
    }
    o.insert(QStringLiteral("annotations"), anns);
    EDFReader channels(path);
    QStringList warnings = reader.warnings();
    if (channels.open())
        warnings = channels.warnings();
    o.insert(QStringLiteral("warnings"), QJsonArray::fromStringList(warnings));
    out(QJsonDocument(o).toJson(QJsonDocument::Indented));
    return 0;
}

// Writes columns (time first) as CSV or JSON.
void printTable(const QStringList& names, double rate, const QVector<double>& time,
                const QVector<QVector<double>>& columns, bool json)
{
    const int n = time.size();
    if (json) {
        QByteArray j = "{\"rate\":" + number(rate) + ",\"channels\":[";
        for (int c = 0; c < names.size(); ++c)
            j += (c ? "," : "") +
                 QJsonDocument(QJsonArray{names[c]}).toJson(QJsonDocument::Compact).mid(1).chopped(1);
        j += "],\"time\":[";
        for (int i = 0; i < n; ++i)
            j += (i ? "," : "") + number(time[i]);
        j += "],\"data\":[";
        out(j);
        for (int c = 0; c < columns.size(); ++c) {
            QByteArray line = c ? ",[" : "[";
            for (int i = 0; i < n; ++i)
                line += (i ? "," : "") + number(columns[c][i]);
            out(line + "]");
        }
        out("]}\n");
        return;
    }
    QByteArray head = "time";
    for (const QString& name : names) {
        QString q = name;
        if (q.contains(QLatin1Char(',')) || q.contains(QLatin1Char('"')))
            q = QLatin1Char('"') + q.replace(QLatin1String("\""), QLatin1String("\"\"")) + QLatin1Char('"');
        head += ',' + q.toUtf8();
    }
    out(head + '\n');
    QByteArray line;
    for (int i = 0; i < n; ++i) {
        line = number(time[i]);
        for (const QVector<double>& col : columns)
            line += ',' + number(col[i]);
        line += '\n';
        out(line);
    }
}

int dump(const Options& o)
{
    const QString path = o.positional.value(1);
    double start = 0, end = -1;
    if (!toDouble(o, QStringLiteral("start"), &start, false) ||
        !toDouble(o, QStringLiteral("end"), &end, false) || start < 0)
        return fail(QStringLiteral("--start and --end take seconds"));
    const QString format = o.values.value(QStringLiteral("format"), {QStringLiteral("csv")}).last();
    if (format != QLatin1String("csv") && format != QLatin1String("json"))
        return fail(QStringLiteral("--format is csv or json"));
    const bool json = format == QLatin1String("json");

    if (path.endsWith(QLatin1String(".tdf"), Qt::CaseInsensitive)) {
        TextDataFile tdf(path);
        if (!tdf.openForRead())
            return fail(QStringLiteral("%1: not a readable text data file").arg(path));
        const double rate = tdf.frequency();
        const int from = int(std::trunc(start * rate));
        const int to =
            end > 0 ? int(std::min<double>(std::trunc(end * rate), tdf.sampleCount())) : tdf.sampleCount();
        const QVector<QVector<float>> data = tdf.readChannelWise(from, to);
        QVector<double> time;
        for (int i = from; i < std::max(from, to); ++i)
            time.append(i / rate);
        QVector<QVector<double>> columns;
        for (const QVector<float>& ch : data) {
            QVector<double> col;
            for (float v : ch)
                col.append(double(v));
            col.resize(time.size());
            columns.append(col);
        }
        printTable(tdf.channels(), rate, time, columns, json);
        return 0;
    }

    EDFReader reader(path);
    if (!reader.open())
        return fail(QStringLiteral("%1: %2").arg(path, reader.errorString()));
    for (const QString& w : reader.warnings())
        std::fprintf(stderr, "talvimark-file: warning: %s\n", qPrintable(w));
    const double rate = reader.samplingRate();
    if (reader.channelAmount() == 0 || rate <= 0)
        return fail(QStringLiteral("%1: no data signals").arg(path));
    const qint64 length = reader.lengthSamples();
    const qint64 from = std::min<qint64>(length, qint64(std::trunc(start * rate)));
    const qint64 to = end > 0 ? std::min<qint64>(length, qint64(std::trunc(end * rate))) : length;
    const qint64 count = std::max<qint64>(0, to - from);
    if (count > 50 * 1000 * 1000)
        return fail(QStringLiteral("range too long for a dump (%1 samples per channel); use --start/--end")
                        .arg(count));
    // Times from the record start times, so that the gaps of EDF+D files show.
    const EdfFileReader& f = reader.fileReader();
    const int spr = f.header().signalList[reader.signalOfChannel(0)].samplesPerRecord;
    QVector<double> time(static_cast<int>(count));
    for (qint64 i = 0; i < count; ++i) {
        const qint64 s = from + i;
        time[int(i)] = seconds(f.recordOnset(s / spr)) + double(s % spr) / rate;
    }
    QVector<QVector<double>> columns(reader.channelAmount(), QVector<double>(int(count)));
    for (int c = 0; c < reader.channelAmount(); ++c)
        if (count > 0 && reader.getChannelBuffData(c, from, count, columns[c].data()) != 0)
            return fail(QStringLiteral("%1: cannot read channel %2").arg(path).arg(c + 1));
    printTable(reader.getChannelNames(), rate, time, columns, json);
    return 0;
}

int write(const Options& o)
{
    const QString path = o.positional.value(1);
    double channels = 0, rate = 0, secs = 0, speed = 0;
    if (!toDouble(o, QStringLiteral("channels"), &channels, true) || channels < 1 || channels > 256 ||
        channels != std::floor(channels))
        return fail(QStringLiteral("--channels takes a whole number from 1 to 256"));
    if (!toDouble(o, QStringLiteral("rate"), &rate, true) || rate < 1 || rate > 100000 ||
        rate != std::floor(rate))
        return fail(QStringLiteral("--rate takes a whole number of hertz from 1 to 100000"));
    if (!toDouble(o, QStringLiteral("seconds"), &secs, true) || secs <= 0 || secs > 7 * 24 * 3600)
        return fail(QStringLiteral("--seconds takes a positive number (at most a week)"));
    if (!toDouble(o, QStringLiteral("speed"), &speed, false) || speed < 0)
        return fail(QStringLiteral("--speed takes a factor of real time (0: as fast as possible)"));
    int signalType = GeneratorTypes::Sine;
    if (o.values.contains(QStringLiteral("signal"))) {
        const QString name = o.values[QStringLiteral("signal")].last();
        const QMetaEnum e = QMetaEnum::fromType<GeneratorTypes::GeneratorType>();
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
        const int colon = a.indexOf(QLatin1Char(':'));
        bool ok = false;
        const double at = a.left(colon).toDouble(&ok);
        if (colon < 1 || !ok || at < 0 || at > secs)
            return fail(
                QStringLiteral("--annotation takes SECONDS:TEXT within the recording, got \"%1\"").arg(a));
        annotations.append({int(std::llround(at * 1000)), a.mid(colon + 1)});
    }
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
    for (const auto& a : annotations)
        if (writer.addAnnotation(a.second, a.first, 0) < 0)
            return fail(QStringLiteral("annotation \"%1\" does not fit a data record").arg(a.second));

    // The generator runs on a clock of our own: one tick per second of data, or at the asked
    // multiple of real time.
    GeneratorVirtualDevice generator;
    generator.setSettings(float(rate), 10.0f, 1.0f, 100.0f, names, signalType, 20.0f);
    qint64 clock = 1;
    generator.setClock([&clock] { return clock; });
    const qint64 total = qint64(std::llround(secs * rate));
    qint64 written = 0;
    QObject::connect(&generator, &AbstractDevice::dataReady, &writer, [&](QVector<QVector<float>> block) {
        const qint64 left = total - written;
        if (left <= 0)
            return;
        if (block.value(0).size() > left)
            for (QVector<float>& ch : block)
                ch.resize(int(left));
        written += block.value(0).size();
        writer.writeData(block);
    });
    const qint64 tickMs = speed > 0 ? GeneratorVirtualDevice::kTickMs : 1000;
    generator.onDataTimer(); // the first tick only starts the clock
    while (written < total) {
        clock += tickMs;
        generator.onDataTimer();
        if (speed > 0)
            QThread::usleep(qulonglong(double(tickMs) * 1000.0 / speed));
    }
    if (!writer.close())
        return fail(QStringLiteral("writing %1 failed").arg(path));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // stdout carries the data; library chatter would only get in the way of the one-line errors.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type != QtDebugMsg && type != QtInfoMsg)
            std::fprintf(stderr, "talvimark-file: %s\n", qPrintable(message));
    });
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const QString command = args.value(0);
    if (command == QLatin1String("info")) {
        if (args.size() != 2)
            return fail(QStringLiteral("usage: talvimark-file info FILE"));
        return info(args[1]);
    }
    if (command == QLatin1String("dump")) {
        const Options o =
            parseOptions(args, {QStringLiteral("start"), QStringLiteral("end"), QStringLiteral("format")});
        if (!o.error.isEmpty())
            return fail(o.error);
        if (o.positional.size() != 2)
            return fail(QStringLiteral(
                "usage: talvimark-file dump FILE [--start SEC] [--end SEC] [--format csv|json]"));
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
    return fail(QStringLiteral("usage: talvimark-file info|dump|write FILE ..."));
}
