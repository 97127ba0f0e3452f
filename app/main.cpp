// TalvimarkPro entry point. Until the engine and the window exist, the program runs the virtual
// signal generator through a default montage filter chain and prints what it produces.
#include "devices/generatorvirtualdevice.h"
#include "dsp/filters/butterworthfilter.h"
#include "dsp/filters/notchfilter.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>
#include <QTimer>

#include <cmath>
#include <memory>
#include <vector>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("TalvimarkPro"));
    QCoreApplication::setApplicationVersion(QStringLiteral(PROJECT_VERSION_TEXT));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("EEG recording and analysis"));
    parser.addHelpOption();
    parser.addVersionOption();
    QCommandLineOption seconds(QStringList{QStringLiteral("s"), QStringLiteral("seconds")},
                               QStringLiteral("Stop after this many seconds (0: run until interrupted)."),
                               QStringLiteral("seconds"), QStringLiteral("0"));
    parser.addOption(seconds);
    parser.process(app);

    GeneratorVirtualDevice generator;
    generator.setSettings(250.0f, 10.0f, 1.0f, 100.0f,
                          {QStringLiteral("O1"), QStringLiteral("T3"), QStringLiteral("Fp1"),
                           QStringLiteral("Fp2"), QStringLiteral("T4"), QStringLiteral("O2")},
                          GeneratorTypes::Sine, 0.0f);

    // The engine's default per-channel chain: high-pass 2 Hz, low-pass 40 Hz, notch 50 Hz.
    std::vector<std::vector<std::unique_ptr<AbstractFilter>>> chains(generator.channelCount());
    for (auto& chain : chains) {
        chain.emplace_back(new ButterworthFilter(AbstractFilter::HighPass, 4, 250.0f, 2.0f, 2.0f));
        chain.emplace_back(new ButterworthFilter(AbstractFilter::LowPass, 4, 250.0f, 40.0f, 40.0f));
        chain.emplace_back(new NotchFilter(250.0f, 50.0f, 3.0f));
    }

    QTextStream out(stdout);
    out << "TalvimarkPro " << QCoreApplication::applicationVersion() << ": generator "
        << generator.channelNames().join(QLatin1Char(',')) << " at " << generator.samplingRate() << " Hz\n";
    out.flush();
    qint64 blocks = 0;
    QObject::connect(&generator, &AbstractDevice::dataReady, [&](QVector<QVector<float>> block) {
        QStringList rms;
        for (int c = 0; c < block.size(); ++c) {
            for (auto& f : chains[c])
                f->Process(&block[c], -1);
            double sum = 0.0;
            for (float v : block[c])
                sum += double(v) * v;
            rms << QString::number(std::sqrt(sum / qMax(1, block[c].size())), 'f', 1);
        }
        if (blocks++ % 20 == 0) {
            out << "block " << blocks << ": " << block.first().size() << " samples/channel, rate "
                << QString::number(generator.dataRate(), 'f', 1) << " Hz, RMS uV "
                << rms.join(QLatin1Char(' ')) << "\n";
            out.flush();
        }
    });
    generator.open();

    const int limit = parser.value(seconds).toInt();
    if (limit > 0)
        QTimer::singleShot(limit * 1000, &app, &QCoreApplication::quit);
    return app.exec();
}
