// TalvimarkPro entry point. Until the engine and the window exist, the program runs as a console
// session: it streams from the first headset or belt it finds (or from the simulated peripherals,
// or the signal generator) through the default filter chain and reports what arrives.
#include "app/consolesession.h"
#include "devices/ble/factory/bleconfig.h"
#include "infra/settings/talvimarksettings.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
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
    parser.addOption(seconds);
    parser.addOption(simulate);
    parser.addOption(generator);
    parser.process(app);

    bool ok = false;
    const int limit = parser.value(seconds).toInt(&ok);
    if (!ok || limit < 0) {
        QTextStream(stderr) << "talvimarkpro: --seconds takes a whole number of seconds\n";
        return 2;
    }

    // The user's configuration, from the application's data folder; missing keys keep defaults.
    const QString configFolder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    TalvimarkSettings settings(QDir(configFolder).filePath(QStringLiteral("Settings.xml")));
    settings.reload();

    QTextStream out(stdout);
    out << "TalvimarkPro " << QCoreApplication::applicationVersion() << "\n";
    ConsoleSession::Options options;
    options.simulateBle = parser.isSet(simulate) || settings.getSimulateBle();
    options.keyFile = settings.getCinchwaveKeyFile();
    options.generatorOnly = parser.isSet(generator);
    ConsoleSession session(options, out);
    session.start();

    if (limit > 0)
        QTimer::singleShot(limit * 1000, &app, &QCoreApplication::quit);
    const int code = app.exec();
    session.finish();
    return code;
}
