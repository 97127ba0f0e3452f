// TalvimarkPro entry point: the application object, the Qt application, the folders and the
// language, the single-instance check, the web interface, the fonts, then the application model
// (settings, one engine per device slot, the command server) and, with a display, the window.
// Without a display (or with --headless) the model runs alone and says where its API listens.
#include "api/htwsserver.h"
#include "api/server/talvimarkdataserver.h"
#include "app/model/talvimarkmodel.h"
#include "app/shutdownsignals.h"
#include "app/talvimarkappcommon.h"
#include "app/window/talvimarkmainwindow.h"
#include "app/window/tracedrawworkload.h"
#include "core/deredocore.h"
#include "devices/ble/factory/bleconfig.h"
#include "infra/console/globalconsole.h"
#include "infra/equipment/machinebenchmark.h"
#include "infra/platform/apphelper.h"
#include "infra/platform/diagnosticoutput.h"
#include "infra/platform/instancelock.h"
#include "infra/platform/oshelper.h"
#include "infra/platform/runningappscheck.h"

#include <QApplication>
#include <QCheckBox>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QSplashScreen>
#include <QTextStream>
#include <QThread>
#include <QTimer>

#include <cstring>
#include <memory>

namespace {

bool argumentGiven(int argc, char** argv, const char* name)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], name) == 0)
            return true;
    return false;
}

void showWarning(bool gui, const QString& text)
{
    QTextStream(stderr) << text << "\n";
    if (gui)
        QMessageBox::warning(nullptr, QCoreApplication::applicationName(), text);
}

// Another instance on the same settings: wait for it as for a sibling application (20 rounds of a
// second), then give up. Instances on other data folders (other users, tests) do not meet here.
bool takeInstanceLock(InstanceLock& lock, int rounds)
{
    for (int round = 0; round <= rounds; ++round) {
        if (lock.tryLock())
            return true;
        if (round < rounds) {
            QCoreApplication::processEvents();
            QThread::sleep(1);
        }
    }
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    // 1. The application object: name and version.
    TalvimarkAppCommon common;

    // 2. The Qt application: widgets only with a display and without --headless.
    const bool headless = argumentGiven(argc, argv, "--headless") || !TalvimarkAppCommon::hasDisplay();
    std::unique_ptr<QCoreApplication> app;
    if (headless)
        app = std::make_unique<QCoreApplication>(argc, argv);
    else {
        // The embedded web pages share OpenGL contexts with the window; set before the application.
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
        app = std::make_unique<QApplication>(argc, argv);
    }
    DiagnosticOutput::install(DiagnosticOutput::Mode::Quiet);

    // 5. The command line (before the folders, so that --help and --version touch nothing).
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("EEG recording and analysis"));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption fileOption(
        {QStringLiteral("o"), QStringLiteral("path-to-file")},
        QCoreApplication::translate("main", "Открывает файл расположенный в <path-to-file>."),
        QCoreApplication::translate("main", "Полный путь до файла"));
    const QCommandLineOption consoleOption(
        {QStringLiteral("c"), QStringLiteral("console")},
        QCoreApplication::translate("main", "Console window with debug info"));
    const QCommandLineOption headlessOption(
        QStringLiteral("headless"),
        QStringLiteral("Run without a window (also when neither DISPLAY nor WAYLAND_DISPLAY is set)."));
    const QCommandLineOption demoOption(
        QStringLiteral("demo"),
        QStringLiteral("Offer the virtual devices and start the signal generator on slot 0."));
    const QCommandLineOption generatorOption(QStringLiteral("generator"), QStringLiteral("Same as --demo."));
    const QCommandLineOption simulateOption(
        BleConfig::simulateOption(),
        QStringLiteral("Discover simulated Bluetooth LE peripherals instead of the radio."));
    const QCommandLineOption httpPortOption(QStringLiteral("http-port"),
                                            QStringLiteral("Port of the HTTP command server (default 2336)."),
                                            QStringLiteral("port"), QStringLiteral("2336"));
    const QCommandLineOption wsPortOption(
        QStringLiteral("ws-port"), QStringLiteral("Port of the WebSocket command server (default 1336)."),
        QStringLiteral("port"), QStringLiteral("1336"));
    const QCommandLineOption edfOption(
        QStringLiteral("edf"), QStringLiteral("Replay this EDF/BDF file through the EDF player on slot 0."),
        QStringLiteral("file"));
    const QCommandLineOption recordOption(
        QStringLiteral("record"), QStringLiteral("Record on slot 0 into this folder once its device runs."),
        QStringLiteral("folder"));
    const QCommandLineOption secondsOption(
        {QStringLiteral("s"), QStringLiteral("seconds")},
        QStringLiteral("Stop (in order, records closed) after this many seconds; 0: run until stopped."),
        QStringLiteral("seconds"), QStringLiteral("0"));
    parser.addOptions({fileOption, consoleOption, headlessOption, demoOption, generatorOption, simulateOption,
                       httpPortOption, wsPortOption, edfOption, recordOption, secondsOption});
    parser.process(*app);
    if (parser.isSet(consoleOption))
        AppHelper::WindowsConsole();

    QTextStream out(stdout);
    QTextStream err(stderr);
    bool ok = false;
    const int seconds = parser.value(secondsOption).toInt(&ok);
    if (!ok || seconds < 0) {
        err << "talvimarkpro: --seconds takes a whole number of seconds\n";
        return 2;
    }
    int ports[2] = {0, 0};
    const QCommandLineOption* portOptions[2] = {&httpPortOption, &wsPortOption};
    for (int i = 0; i < 2; ++i) {
        ports[i] = parser.value(*portOptions[i]).toInt(&ok);
        if (!ok || ports[i] < 1 || ports[i] > 65535) {
            err << "talvimarkpro: --" << portOptions[i]->names().first() << " takes a port number 1..65535\n";
            return 2;
        }
    }
    if (parser.isSet(edfOption) && !QFileInfo(parser.value(edfOption)).isFile()) {
        err << "talvimarkpro: --edf: no such file: " << parser.value(edfOption) << "\n";
        return 2;
    }
    if (parser.isSet(recordOption) && !QDir().mkpath(parser.value(recordOption))) {
        err << "talvimarkpro: --record: cannot create folder " << parser.value(recordOption) << "\n";
        return 2;
    }

    // 3. Folders (with the migration from the old layout) and the language.
    common.initialise();
    common.setApiPort(ports[0]);

    // 6. Sibling applications share the headset and the ports: wait for them to end. Another
    // instance of this application is told apart by its settings (the lock below).
    QStringList siblings = RunningAppsCheck::familyNames(common.applicationName());
    siblings.removeFirst();
    const QStringList running =
        AppHelper::checkAndCloseIfAppsRunning(siblings, RunningAppsCheck::DefaultRounds);
    if (!running.isEmpty()) {
        showWarning(!headless, RunningAppsCheck::warningText(running));
        return 0;
    }
    const QByteArray folderKey =
        QCryptographicHash::hash(common.dataFolder().toUtf8(), QCryptographicHash::Sha1).toHex().left(12);
    InstanceLock lock(common.applicationName() + QLatin1Char('-') + QString::fromLatin1(folderKey));
    if (!takeInstanceLock(lock, RunningAppsCheck::DefaultRounds)) {
        showWarning(!headless,
                    RunningAppsCheck::warningText({common.applicationName()}) +
                        QStringLiteral(" (%1, process %2)").arg(common.dataFolder()).arg(lock.holderPid()));
        return 0;
    }

    // 7. Keep the screen and the machine awake while we run.
    OSHelper::keepScreenAwake();

    // 8. The splash screen, with a display.
    std::unique_ptr<QSplashScreen> splash;
    if (!headless) {
        splash = std::make_unique<QSplashScreen>(QPixmap(QStringLiteral(":/Images/splash.png")));
        splash->show();
        QCoreApplication::processEvents();
    }

    // 9. The web interface; 10. the fonts (only where fonts can be drawn).
    common.unpackWebInterface();
    TalvimarkAppCommon::registerFonts();

    // 11. The model.
    TalvimarkModel::StartOptions options;
    options.settingsFile = common.settingsFile();
    options.webSocketPort = ports[1];
    options.simulateBle = parser.isSet(simulateOption);
    options.demo = parser.isSet(demoOption) || parser.isSet(generatorOption);
    options.edfFile =
        parser.isSet(edfOption) ? QFileInfo(parser.value(edfOption)).absoluteFilePath() : QString();
    options.recordFolder = parser.value(recordOption);
    options.systemInfo = common.systemInfo();
    if (!headless) {
        options.ask = [](const QString& title, const QString& text) {
            return QMessageBox::question(nullptr, title, text) == QMessageBox::Yes;
        };
        options.warn = [](const QString& text) {
            QMessageBox box(QMessageBox::Warning, QCoreApplication::applicationName(), text);
            auto* never = new QCheckBox(
                QCoreApplication::translate("TalvimarkModel", "Do not show this message again"));
            box.setCheckBox(never);
            box.exec();
            return never->isChecked();
        };
        // The window draws every device's traces, so the machine measurement times that too.
        options.addBenchmarkWorkloads = [](MachineBenchmark& benchmark) {
            TraceDrawWorkload::addTo(benchmark);
        };
    }
    // 9 (model). The command server, created by the model once its engines exist.
    options.createServer = [&options](TalvimarkModel& m) -> HTWSServer* {
        return new TalvimarkDataServer(m.apiPort(), m.webFolder(), &m, nullptr, options.webSocketPort);
    };

    auto model = std::make_unique<TalvimarkModel>(common.documentsFolder(), common.apiPort(),
                                                  common.webFolder(), options);
    if (!model->isReady())
        return 0;
    QObject::connect(model.get(), &TalvimarkModel::enginesReady, [&out, &model] {
        out << "Engines ready: " << model->engineCount() << "\n";
        out.flush();
    });
    if (DeredoCore* first = model->engine(0)) {
        QObject::connect(first, &DeredoCore::deviceStarted, model.get(), [&out, first] {
            out << "Device started: " << first->getCurrentDevice().name << "\n";
            out.flush();
        });
        QObject::connect(first, &DeredoCore::recordStarted, model.get(), [&out](const QString& path) {
            out << "Recording to " << path << "\n";
            out.flush();
        });
        QObject::connect(
            first, &DeredoCore::recordStopped, model.get(), [&out](const QStringList& paths, float s) {
                out << "Record stopped after " << s << " s: " << paths.join(QStringLiteral(", ")) << "\n";
                out.flush();
            });
    }

    // 12. The window, when a display is used. Closing it finishes the model and quits; it is deleted
    // before the model.
    std::unique_ptr<TalvimarkMainWindow> window;
    if (!headless) {
        window = std::make_unique<TalvimarkMainWindow>(model.get());
        window->show();
        if (splash)
            splash->finish(window.get());
    }

    // 13. Record synchronisation with the portal is off in this build.
    GlobalConsole::writeLine(QStringLiteral("Record synchronisation is off: this build never contacts the "
                                            "maker's services"));

    // 14. A file to open goes to the window.
    const QString file =
        TalvimarkAppCommon::fileToOpen(parser.value(fileOption), QCoreApplication::arguments());
    if (!file.isEmpty()) {
        if (window)
            window->openFile(file);
        else
            GlobalConsole::writeLine(QStringLiteral("No window to open %1 in").arg(file));
    }

    if (HTWSServer* server = model->dataServer())
        out << "API: http://127.0.0.1:" << server->portHTTP()
            << "/  WebSocket: ws://127.0.0.1:" << server->portWebSocket() << "/\n";
    if (!model->mainWindow())
        out << "Press Ctrl+C to stop\n";
    out.flush();

    // Every way out goes through the model's orderly finish(): records closed, devices released.
    bool stopping = false;
    auto stop = [&] {
        if (stopping)
            return;
        stopping = true;
        model->finish();
        QCoreApplication::processEvents(); // the engines' last messages (the record's files)
        QCoreApplication::quit();
    };
    ShutdownSignals signalsIn;
    QObject::connect(&signalsIn, &ShutdownSignals::received, [&](int number) {
        out << "Stopping (signal " << number << ")\n";
        out.flush();
        stop();
    });
    if (seconds > 0)
        QTimer::singleShot(seconds * 1000, stop);

    // 15. The event loop.
    const int code = app->exec();
    window.reset();
    model->finish();
    model.reset();
    out << "Stopped\n";
    out.flush();
    return code;
}
