// TalvimarkPro entry point. Until the window exists, the program runs as a console session: one
// engine streams from the first headset or belt it finds (or the simulated peripherals, the
// EDF player or the signal generator) through montage, filters, spectra and indices, optionally
// records, and reports what arrives once a second.
#include "app/enginesession.h"
#include "devices/ble/factory/bleconfig.h"
#include "infra/settings/talvimarksettings.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTextStream>
#include <QTimer>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("TalvimarkPro"));
    QCoreApplication::setApplicationVersion(QStringLiteral(PROJECT_VERSION_TEXT));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("EEG recording and analysis"));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption seconds(
        QStringList{QStringLiteral("s"), QStringLiteral("seconds")},
        QStringLiteral("Stop after this many seconds (0: run until interrupted)."), QStringLiteral("seconds"),
        QStringLiteral("0"));
    const QCommandLineOption simulate(
        BleConfig::simulateOption(),
        QStringLiteral("Discover simulated Bluetooth LE peripherals instead of the radio."));
    const QCommandLineOption generator(
        QStringLiteral("generator"),
        QStringLiteral("Skip the Bluetooth search and use the signal generator."));
    const QCommandLineOption edf(QStringLiteral("edf"),
                                 QStringLiteral("Replay this EDF/BDF file through the EDF player."),
                                 QStringLiteral("file"));
    const QCommandLineOption record(QStringLiteral("record"),
                                    QStringLiteral("Record into this folder while the device runs."),
                                    QStringLiteral("folder"));
    parser.addOption(seconds);
    parser.addOption(simulate);
    parser.addOption(generator);
    parser.addOption(edf);
    parser.addOption(record);
    parser.process(app);

    bool ok = false;
    const int limit = parser.value(seconds).toInt(&ok);
    if (!ok || limit < 0) {
        QTextStream(stderr) << "talvimarkpro: --seconds takes a whole number of seconds\n";
        return 2;
    }
    if (parser.isSet(edf) && !QFileInfo(parser.value(edf)).isFile()) {
        QTextStream(stderr) << "talvimarkpro: --edf: no such file: " << parser.value(edf) << "\n";
        return 2;
    }
    if (parser.isSet(record) && !QDir().mkpath(parser.value(record))) {
        QTextStream(stderr) << "talvimarkpro: --record: cannot create folder " << parser.value(record)
                            << "\n";
        return 2;
    }

    // The user's configuration, from the application's data folder; missing keys keep defaults.
    const QString configFolder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    TalvimarkSettings settings(QDir(configFolder).filePath(QStringLiteral("Settings.xml")));
    settings.reload();

    QTextStream out(stdout);
    out << "TalvimarkPro " << QCoreApplication::applicationVersion() << "\n";
    EngineSession::Options options;
    options.simulateBle = parser.isSet(simulate) || settings.getSimulateBle();
    options.keyFile = settings.getCinchwaveKeyFile();
    options.generatorOnly = parser.isSet(generator);
    options.edfFile = parser.value(edf);
    options.recordFolder = parser.value(record);
    EngineSession session(options, settings, out);
    session.start();

    if (limit > 0)
        QTimer::singleShot(limit * 1000, &app, &QCoreApplication::quit);
    const int code = app.exec();
    session.finish();
    return code;
}
