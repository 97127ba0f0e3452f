// The main window's shell: the menu's pages, page history and Back, the keys (console, full
// screen, the key signal with decline), the tray's questions, the keep-running-in-background
// rule, drag and drop of record files and the question on a language change. Questions are
// answered by a scripted handler, so no modal dialog runs.
#include "app/model/talvimarkmodel.h"
#include "app/window/basetalvimarkmainwindow.h"
#include "app/window/consolewindow.h"
#include "app/window/devicedatapanel.h"
#include "app/window/filedrophelper.h"
#include "app/window/pageabout.h"
#include "app/window/pagedevice.h"
#include "app/window/pagequillarbor.h"
#include "app/window/pagesettings.h"
#include "app/window/pageviewrecord.h"
#include "app/window/talvimarkmainmenu.h"
#include "app/window/talvimarkmainwindow.h"
#include "core/deredocore.h"
#include "infra/console/globalconsole.h"
#include "infra/settings/talvimarksettings.h"
#include "ui/settings/propertytabwidget.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QUrl>

#include <memory>

namespace {
// Records one call to the scripted question handler, so a test can check the title, the text and
// the button labels the window asked with, and count the calls through the list size.
struct Question
{
    QString title;
    QString text;
    QStringList buttons;
};

// A window whose tray availability the test decides.
class TrayWindow : public TalvimarkMainWindow
{
public:
    // The tray flag only decides what systemTrayAvailable() reports, so tests with and without a
    // tray run the same way on any desktop; backgroundMode checks that trayIcon() exists exactly
    // when it is true.
    TrayWindow(const WindowContext& context, bool tray) : TalvimarkMainWindow(context), m_tray(tray) {}

protected:
    // Overrides the window's own tray check; whatever the test passed to the constructor is
    // returned, with no look at the platform.
    bool systemTrayAvailable() const override { return m_tray; }

private:
    bool m_tray;
};

// Members are built in declaration order, so dir exists before settings' initializer calls
// dir.filePath(). They are destroyed in reverse order, so window goes before engine and settings,
// which it holds by pointer through the context.
struct Fixture
{
    // withEngine adds one DeredoCore to the context's engines, which pageContents relies on for
    // its single data panel; tray is passed on to TrayWindow.
    explicit Fixture(bool withEngine = false, bool tray = false)
        : settings(dir.filePath(QStringLiteral("Settings.xml")))
    {
        WindowContext context;
        context.settings = &settings;
        // The same port number overModel passes to its model.
        context.apiPort = 2336;
        // With embedding off, pages never get a web view; webPages relies on this when Play stays
        // without one after a site is set.
        context.embedWebPages = false;
        if (withEngine) {
            // The fixture owns the engine; the context only gets the raw pointer.
            engine = std::make_unique<DeredoCore>();
            context.engines << engine.get();
        }
        window = std::make_unique<TrayWindow>(context, tray);
        // The handler replaces every modal question. It reads answer at call time, so a test may
        // change f.answer after construction and before the action that asks.
        window->setQuestionHandler(
            [this](QWidget*, const QString& title, const QString& text, const QStringList& buttons) {
                // The question is logged before the answer is returned, so questions.size() counts
                // every question, including one that was declined.
                questions << Question{title, text, buttons};
                // The answer is an index into buttons: 0 picks the first label, 1 the second, and
                // languageChange passes -1 for a dialog closed without a choice.
                return answer;
            });
    }

    QTemporaryDir dir;
    TalvimarkSettings settings;
    std::unique_ptr<DeredoCore> engine;
    std::unique_ptr<TalvimarkMainWindow> window;
    QList<Question> questions;
    // With {Yes, No} buttons this default means "No", so an unexpected question never closes the
    // window.
    int answer = 1; // the second button unless a test says otherwise
};

// The caller owns the returned object; dropFiles wraps it in a unique_ptr. An empty list leaves
// the URLs unset, which gives the "no file" row a mime object with no URLs at all.
QMimeData* mimeWith(const QList<QUrl>& urls)
{
    auto* mime = new QMimeData;
    if (!urls.isEmpty())
        mime->setUrls(urls);
    return mime;
}

// A key release as the window gets it (QTest's own helper only knows Latin keys).
bool release(QWidget* widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // Building the event by hand lets any key code through, such as 0x401, which QTest's own
    // helpers do not send.
    QKeyEvent event(QEvent::KeyRelease, key, modifiers);
    // sendEvent delivers synchronously, so the handler has run by the time isAccepted() is read.
    QApplication::sendEvent(widget, &event);
    // A Qt event starts out accepted, so false here means the window ignored the key;
    // keySignalDecline relies on this.
    return event.isAccepted();
}

// Counts ConsoleWindow widgets among all top-level widgets; consoleKey compares against a count
// taken first, so consoles left over from earlier rows do not matter.
int consoleWindows()
{
    int count = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        count += qobject_cast<ConsoleWindow*>(w) ? 1 : 0;
    return count;
}
} // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT
private slots:
    // Rows follow menu order by index. Play's tooltip is left empty because its text is only
    // checked to mention games.
    void menuPages_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("toolTip");
        QTest::addColumn<QString>("icon");
        QTest::newRow("device") << 0 << "Device"
                                << "Device connection and data"
                                << ":/Images/PageIcons/main.png";
        QTest::newRow("play") << 1 << "Play"
                              << ""
                              << ":/Images/PageIcons/games.png";
        QTest::newRow("records") << 2 << "Records"
                                 << "View recorded data for current profile"
                                 << ":/Images/PageIcons/records.png";
        QTest::newRow("settings") << 3 << "Settings"
                                  << "System, device and connection settings"
                                  << ":/Images/PageIcons/cog.png";
        QTest::newRow("about") << 4 << "About"
                               << "Program info and feedback"
                               << ":/Images/PageIcons/info.png";
    }
    // The pages in menu order, each with its title, tooltip and an icon that really loads.
    void menuPages()
    {
        QFETCH(int, index);
        QFETCH(QString, title);
        QFETCH(QString, toolTip);
        QFETCH(QString, icon);
        // A fresh fixture per row, so each row starts from unchanged settings and a new menu.
        Fixture f;
        const QList<Page*> pages = f.window->menu()->pages();
        // The menu must hold exactly five pages, so an index from 0 to 4 is always valid.
        QCOMPARE(pages.size(), 5);
        Page* page = pages.at(index);
        QCOMPARE(page->title(), title);
        // An empty toolTip column switches from an exact compare to the substring check.
        if (!toolTip.isEmpty())
            QCOMPARE(page->pageToolTip(), toolTip);
        else
            QVERIFY(page->pageToolTip().contains(QLatin1String("games")));
        QCOMPARE(page->iconPath(), icon);
        // Loading the resource path straight into a QImage shows the icon is compiled into the
        // resources; a missing file gives a null image.
        const QImage image(icon);
        QVERIFY2(!image.isNull(), qPrintable(icon));
        QCOMPARE(image.size(), QSize(64, 64));
        // The menu maps each page to its tool button; the button must copy the page's title and
        // tooltip.
        QToolButton* button = f.window->menu()->button(page);
        QVERIFY(button);
        QCOMPARE(button->text(), title);
        QCOMPARE(button->toolTip(), page->pageToolTip());
        QVERIFY(!button->icon().isNull());
    }

    // Selecting pages pushes them on the history; Back walks it and, at its start, asks whether
    // to leave the program.
    void historyAndBack()
    {
        Fixture f;
        TalvimarkMainWindow* w = f.window.get();
        // The spies are attached before the first show, so they count every emission from the
        // start.
        QSignalSpy closing(w, &BaseTalvimarkMainWindow::closing);
        QSignalSpy shown(w, &BaseTalvimarkMainWindow::startupShown);
        // Show, hide and show again: startupShown must fire only on the first showing.
        w->show();
        w->hide();
        w->show();
        QCOMPARE(shown.count(), 1); // the first showing only
        // The device page is current at start and is the first entry of the history.
        QCOMPARE(w->currentPage(), static_cast<Page*>(w->pageDevice()));
        w->menu()->button(w->pageSettings())->click();
        w->menu()->button(w->pageAbout())->click();
        // Clicking the current page again pushes nothing, which is why the history holds three
        // entries, not four.
        w->menu()->button(w->pageAbout())->click(); // the page shown already: nothing new to go back to
        QCOMPARE(w->currentPage(), static_cast<Page*>(w->pageAbout()));
        QCOMPARE(w->history(), (QList<Page*>{w->pageDevice(), w->pageSettings(), w->pageAbout()}));
        QVERIFY(w->menu()->button(w->pageAbout())->isChecked());

        // Back pops the history: About goes to Settings, and the matching menu button is checked
        // again.
        release(w, Qt::Key_Back);
        QCOMPARE(w->currentPage(), static_cast<Page*>(w->pageSettings()));
        QVERIFY(w->menu()->button(w->pageSettings())->isChecked());
        release(w, Qt::Key_Back);
        QCOMPARE(w->currentPage(), static_cast<Page*>(w->pageDevice()));
        // No question is asked while the history still has an earlier page to go back to.
        QVERIFY(f.questions.isEmpty());

        // Index 1 in {Yes, No} is "No": the window must stay open and emit nothing.
        f.answer = 1; // "No"
        // With only the device page left in the history, Back asks whether to leave instead of
        // moving.
        release(w, Qt::Key_Back);
        QCOMPARE(f.questions.size(), 1);
        QCOMPARE(f.questions.at(0).title, QStringLiteral("Внимание!"));
        QCOMPARE(f.questions.at(0).text, QStringLiteral("Вы хотите выйти из приложения?"));
        QCOMPARE(f.questions.at(0).buttons, (QStringList{"Yes", "No"}));
        QCOMPARE(closing.count(), 0);
        QVERIFY(w->isVisible());
        // Index 0 picks "Yes", which emits closing once and hides the window.
        f.answer = 0; // "Yes"
        release(w, Qt::Key_Back);
        QCOMPARE(closing.count(), 1);
        QVERIFY(!w->isVisible());
    }

    // Each row is a key code the window must treat as the key left of 1, as the row names state.
    void consoleKey_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("grave accent") << 0x60;
        QTest::newRow("Cyrillic Io") << 0x401;
        QTest::newRow("Backtab") << int(Qt::Key_Backtab);
    }
    // Ctrl with the key left of 1 opens the console window; twice gives the same window, and
    // closing it only hides it. It shows the process's log.
    void consoleKey()
    {
        QFETCH(int, key);
        Fixture f;
        TalvimarkMainWindow* w = f.window.get();
        const int before = consoleWindows();
        // Without Ctrl the key does nothing: no console window is even created.
        release(w, Qt::Key(key), Qt::NoModifier);
        QVERIFY(!w->consoleWindow());
        // Ctrl with the key creates the console on first use and shows it.
        release(w, Qt::Key(key), Qt::ControlModifier);
        ConsoleWindow* console = w->consoleWindow();
        QVERIFY(console);
        QVERIFY(console->isVisible());
        QVERIFY(console->minimumWidth() >= 400 && console->minimumHeight() >= 300);
        // Closing only hides the console; the next Ctrl press shows the same object again instead
        // of making a second one.
        console->close();
        QVERIFY(!console->isVisible());
        release(w, Qt::Key(key), Qt::ControlModifier);
        QCOMPARE(w->consoleWindow(), console);
        QVERIFY(console->isVisible());
        // Exactly one more top-level console than before proves the two presses made one window
        // between them.
        QCOMPARE(consoleWindows(), before + 1);

        // The key is part of the line, so each data row looks for its own text and not one left by
        // an earlier row.
        const QString line = QStringLiteral("console test line %1").arg(key);
        GlobalConsole::writeLine(line);
        // QTRY_VERIFY processes events while it waits, so the line may reach the log view some
        // time after writeLine returns.
        QTRY_VERIFY(console->logView()->toPlainText().contains(line));
    }

    // Keys the window does not handle itself are announced; a receiver may decline them.
    void keySignalDecline_data()
    {
        QTest::addColumn<bool>("decline");
        QTest::newRow("kept") << false;
        QTest::newRow("declined") << true;
    }
    void keySignalDecline()
    {
        QFETCH(bool, decline);
        Fixture f;
        int seen = 0;
        bool sawCtrl = false;
        // The receiver gets the key, the Ctrl state, a further flag and a bool reference it can
        // set to decline the key.
        connect(f.window.get(), &BaseTalvimarkMainWindow::keyPressed, this,
                [&](Qt::Key key, bool ctrl, bool, bool& declined) {
                    // Only X is counted, so other keys the window might announce during the test
                    // do not change the result.
                    if (key == Qt::Key_X) {
                        ++seen;
                        sawCtrl = ctrl;
                        declined = decline;
                    }
                });
        const bool accepted = release(f.window.get(), Qt::Key_X, Qt::ControlModifier);
        QCOMPARE(seen, 1);
        QVERIFY(sawCtrl);
        // A declined key leaves the event ignored, so release() returns false; a kept one stays
        // accepted.
        QCOMPARE(accepted, !decline);
    }

    // F12 toggles the full-screen setting; F11 turns it off and toggles maximised.
    void fullScreenKeys()
    {
        Fixture f;
        TalvimarkMainWindow* w = f.window.get();
        w->show();
        // Counts every change of the setting: three F12 presses and one F11 make four.
        QSignalSpy changed(&f.settings, &TalvimarkSettings::changedFullScreen);
        // F12 flips the setting at once; QTRY is needed because the window's full-screen state
        // follows later.
        release(w, Qt::Key_F12);
        QCOMPARE(f.settings.getFullScreen(), true);
        QTRY_VERIFY(w->isFullScreen());
        release(w, Qt::Key_F12);
        QCOMPARE(f.settings.getFullScreen(), false);
        QTRY_VERIFY(!w->isFullScreen());
        // The third F12 turns full screen on again, so the F11 press has something to turn off.
        release(w, Qt::Key_F12);
        QVERIFY(f.settings.getFullScreen());
        // F11 toggles maximised relative to the current state, so that state is recorded first.
        const bool wasMaximized = w->isMaximized();
        release(w, Qt::Key_F11);
        QCOMPARE(f.settings.getFullScreen(), false);
        QCOMPARE(changed.count(), 4);
        QTRY_COMPARE(w->isMaximized(), !wasMaximized);

        // A window left in full screen starts in full screen.
        QTemporaryDir dir;
        // The setting is only set in memory here; the window reads it from the settings object it
        // is given.
        TalvimarkSettings stored(dir.filePath(QStringLiteral("Settings.xml")));
        stored.setFullScreen(true);
        WindowContext context;
        context.settings = &stored;
        context.embedWebPages = false;
        TalvimarkMainWindow again(context);
        // Full screen is not applied at construction, only once the window is shown.
        QVERIFY(!again.isFullScreen());
        again.show();
        QTRY_VERIFY(again.isFullScreen());
    }

    // The tray menu's texts, and "Quit" asking before it closes, also in background mode.
    void trayQuit_data()
    {
        QTest::addColumn<bool>("background");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closes");
        QTest::newRow("no") << false << 1 << false;
        QTest::newRow("yes") << false << 0 << true;
        QTest::newRow("yes in background mode") << true << 0 << true;
    }
    void trayQuit()
    {
        QFETCH(bool, background);
        QFETCH(int, answer);
        QFETCH(bool, closes);
        // No engine, and a tray reported as available, so a tray icon and its menu exist after
        // show().
        Fixture f(false, true);
        f.settings.setServiceAppMode(background);
        f.window->show();
        QVERIFY(f.window->trayIcon());
        QCOMPARE(f.window->trayIcon()->contextMenu(), f.window->trayMenu());
        const QList<QAction*> actions = f.window->trayMenu()->actions();
        // The tray menu holds exactly two actions, "Open" first and "Quit" second.
        QCOMPARE(actions.size(), 2);
        QCOMPARE(actions.at(0)->text(), QStringLiteral("Open"));
        QCOMPARE(actions.at(1)->text(), QStringLiteral("Quit"));
        QSignalSpy closing(f.window.get(), &BaseTalvimarkMainWindow::closing);
        // Set before triggering, because the handler reads the answer at the moment the question
        // is asked.
        f.answer = answer;
        // "Quit" always asks first; only "Yes" emits closing and hides the window, even when the
        // background setting is on.
        actions.at(1)->trigger();
        QCOMPARE(f.questions.size(), 1);
        QCOMPARE(f.questions.at(0).title, QStringLiteral("Close"));
        QCOMPARE(f.questions.at(0).text, QStringLiteral("Are you sure you want to close TalvimarkPro?"));
        QCOMPARE(closing.count(), closes ? 1 : 0);
        QCOMPARE(f.window->isVisible(), !closes);
    }

    // With the background setting on, a close only hides the window (minimises it where no tray
    // could bring it back); "Open" in the tray shows it again.
    void backgroundMode_data()
    {
        QTest::addColumn<bool>("background");
        QTest::addColumn<bool>("tray");
        QTest::newRow("off") << false << true;
        QTest::newRow("on, tray") << true << true;
        QTest::newRow("on, no tray") << true << false;
    }
    void backgroundMode()
    {
        QFETCH(bool, background);
        QFETCH(bool, tray);
        // No engine; tray availability comes from the row.
        Fixture f(false, tray);
        f.settings.setServiceAppMode(background);
        TalvimarkMainWindow* w = f.window.get();
        w->show();
        QCOMPARE(w->trayIcon() != nullptr, tray);
        QSignalSpy closing(w, &BaseTalvimarkMainWindow::closing);
        // With the background setting on, close() returns false because the window stays open, and
        // closing is not emitted.
        QCOMPARE(w->close(), !background);
        QCOMPARE(closing.count(), background ? 0 : 1);
        // With the setting off, a close is a real close and the rest of the test does not apply.
        if (!background) {
            QVERIFY(!w->isVisible());
            return;
        }
        // With a tray the window is hidden; without one it stays visible and is minimised, and
        // QTRY waits for the state change.
        if (tray) {
            QVERIFY(!w->isVisible());
        } else {
            QVERIFY(w->isVisible());
            QTRY_VERIFY(w->isMinimized());
        }
        // The tray menu exists even without a tray icon, and its "Open" action shows and restores
        // the window.
        w->trayMenu()->actions().at(0)->trigger(); // "Open"
        QVERIFY(w->isVisible());
        QTRY_VERIFY(!w->isMinimized());
    }

    void dropFiles_data()
    {
        // The rows show the rule: the suffix compare ignores case, only the last suffix counts
        // (r.raw.bdf), a file just named edf with no dot is refused, and so are a remote URL and
        // an empty list.
        QTest::addColumn<QList<QUrl>>("urls");
        QTest::addColumn<bool>("accepted");
        const QUrl edf = QUrl::fromLocalFile(QStringLiteral("/data/record.edf"));
        QTest::newRow("one edf") << QList<QUrl>{edf} << true;
        QTest::newRow("upper-case suffix") << QList<QUrl>{QUrl::fromLocalFile("/data/record.EDF")} << true;
        QTest::newRow("raw bdf") << QList<QUrl>{QUrl::fromLocalFile("/data/r.raw.bdf")} << true;
        QTest::newRow("two files") << QList<QUrl>{edf, QUrl::fromLocalFile("/data/other.edf")} << false;
        QTest::newRow("text file") << QList<QUrl>{QUrl::fromLocalFile("/data/notes.txt")} << false;
        QTest::newRow("edf in the name only") << QList<QUrl>{QUrl::fromLocalFile("/data/edf")} << false;
        QTest::newRow("remote") << QList<QUrl>{QUrl("https://example.org/record.edf")} << false;
        QTest::newRow("no file") << QList<QUrl>{} << false;
    }
    // A drag is taken only with exactly one local .edf or .bdf file; its drop opens the file in
    // the records page.
    void dropFiles()
    {
        QFETCH(QList<QUrl>, urls);
        QFETCH(bool, accepted);
        // The unique_ptr keeps ownership; the drag and drop events only refer to the mime data.
        std::unique_ptr<QMimeData> mime(mimeWith(urls));
        // The static helper returns an empty string for a refused drag, so the rule is checked on
        // its own before any window takes part.
        QCOMPARE(FileDropHelper::droppableFile(mime.get()).isEmpty(), !accepted);

        Fixture f;
        TalvimarkMainWindow* w = f.window.get();
        w->show();
        // The window must accept drops at all, or the events below would not be routed to it.
        QVERIFY(w->acceptDrops());
        // The middle of the window, so the point lies inside it whatever its size.
        const QPoint at(w->width() / 2, w->height() / 2);
        QDragEnterEvent enter(at, Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w, &enter);
        QCOMPARE(enter.isAccepted(), accepted);
        // The drop must give the same accept result as the drag enter.
        QDropEvent drop(at, Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w, &drop);
        QCOMPARE(drop.isAccepted(), accepted);
        if (accepted) {
            // An accepted drop switches to the records page and opens the file there.
            QCOMPARE(w->currentPage(), static_cast<Page*>(w->pageViewRecord()));
            QCOMPARE(w->pageViewRecord()->openedFile(), urls.first().toLocalFile());
            // The viewer address carries the percent-encoded path, so "/data/record.edf" appears
            // as "&file=%2Fdata%2Frecord.edf".
            QVERIFY(w->pageViewRecord()->currentUrl().toString().contains(
                QStringLiteral("&file=") +
                QString::fromLatin1(QUrl::toPercentEncoding(urls.first().toLocalFile()))));
        } else {
            // A refused drop leaves the start page current and opens no file.
            QCOMPARE(w->currentPage(), static_cast<Page*>(w->pageDevice()));
            QVERIFY(w->pageViewRecord()->openedFile().isEmpty());
        }
    }

    // Changing the language asks the restart question; "Cancel" keeps the language in effect,
    // "Not now" keeps the new one for the next start.
    void languageChange_data()
    {
        // Index 0 is "Cancel" and brings back ru_RU; 1 is "Not now" and keeps en_US; -1, a dialog
        // closed without a choice, acts like Cancel.
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("stored");
        QTest::newRow("Cancel") << 0 << int(BaseTalvimarkSettings::ru_RU);
        QTest::newRow("Not now") << 1 << int(BaseTalvimarkSettings::en_US);
        QTest::newRow("closed") << -1 << int(BaseTalvimarkSettings::ru_RU);
    }
    void languageChange()
    {
        QFETCH(int, answer);
        QFETCH(int, stored);
        Fixture f;
        // A fresh settings file starts with ru_RU, which the Cancel rows expect to see again.
        QCOMPARE(f.settings.getLanguage(), BaseTalvimarkSettings::ru_RU);
        f.answer = answer;
        // The setter itself triggers the restart question synchronously, so it has been logged by
        // the next line.
        f.settings.setLanguage(BaseTalvimarkSettings::en_US);
        QCOMPARE(f.questions.size(), 1);
        QCOMPARE(f.questions.at(0).text,
                 QStringLiteral(
                     "To translate the app to the other language a restart is required. \nRestart now?"));
        QCOMPARE(f.questions.at(0).buttons, (QStringList{"Cancel", "Not now"}));
        QCOMPARE(int(f.settings.getLanguage()), stored);
        QCOMPARE(f.questions.size(), 1); // the revert itself asks nothing
    }

    // The records page's address and the Play page without a configured site.
    void webPages()
    {
        // Port 2400 and "ru_RU" give this exact address, with both options placed after "#/?" in
        // the fragment.
        QCOMPARE(PageViewRecord::viewerUrl(2400, QStringLiteral("ru_RU")).toString(),
                 QStringLiteral("http://127.0.0.1:2400/edf/index.html#/?noLanguageSelector=true&lang=ru_RU"));
        Fixture f;
        PageQuillarbor* play = f.window->pageQuillarbor();
        // With no site configured, Play has an empty address, no web view and an explanation that
        // names the GamesSite setting.
        QVERIFY(play->address().isEmpty());
        QVERIFY(!play->hasWebView());
        QVERIFY(play->explanation()->text().contains(QLatin1String("GamesSite")));
        // Setting the site updates the page's address and text at once, with no reload.
        f.settings.setGamesSite(QStringLiteral("https://games.example.org/"));
        QCOMPARE(play->address(), QStringLiteral("https://games.example.org/"));
        QCOMPARE(play->explanation()->text(), QStringLiteral("https://games.example.org/"));
        QVERIFY(!play->hasWebView()); // web pages are not embedded in this fixture
        // An address with the file scheme is not taken as a site: the explanation goes back to
        // naming the GamesSite setting.
        f.settings.setGamesSite(QStringLiteral("file:///etc/passwd"));
        QVERIFY(play->explanation()->text().contains(QLatin1String("GamesSite")));
    }

    // The device page's data views and hint; the settings and about pages' contents.
    void pageContents()
    {
        // One engine, so the device page builds exactly one data panel.
        Fixture f(true);
        TalvimarkMainWindow* w = f.window.get();
        QCOMPARE(w->pageDevice()->dataPanels().size(), 1);
        QTabWidget* tabs = w->pageDevice()->dataPanel(0)->tabs();
        // Tab titles are collected in order, so the compare also checks the tab order.
        QStringList titles;
        for (int i = 0; i < tabs->count(); ++i)
            titles << tabs->tabText(i);
        QCOMPARE(titles, (QStringList{"Signals", "Signal quality", "Spectrum", "Rhythms", "Meditation",
                                      "Concentration", "Mental states", "Custom"}));
        QCOMPARE(w->pageDevice()->secondWindowHint()->text(),
                 QStringLiteral("Open second data window (Ctrl+F1)"));
        QVERIFY(w->pageSettings()->tabs()->categories().contains(QStringLiteral("1.Common")));

        // The version text must hold the word size, e.g. "64-bit" on a 64-bit build, the Qt
        // version in use and the kernel type.
        const QString version = PageAbout::versionText();
        QVERIFY(version.contains(QStringLiteral("built on ")));
        QVERIFY(version.contains(QString::number(QSysInfo::WordSize) + QStringLiteral("-bit")));
        QVERIFY(version.contains(QStringLiteral("Qt ") + QString::fromLatin1(qVersion())));
        QVERIFY(version.contains(QSysInfo::kernelType()));
        const QString licences = PageAbout::licenceLines().join(QLatin1Char('\n'));
        QVERIFY(licences.contains(QStringLiteral("LGPL")));
        QVERIFY(licences.contains(QStringLiteral("Roboto Condensed typeface: Apache License 2.0")));
        QVERIFY(!PageAbout::changeLog().isEmpty());

        // Ctrl+F1: the second data window, created once.
        release(w, Qt::Key_F1, Qt::ControlModifier);
        // The Ctrl+F1 press just above creates the second data window and shows it with its own
        // data panel.
        QWidget* second = w->secondDataWindow();
        QVERIFY(second && second->isVisible());
        QVERIFY(second->findChild<DeviceDataPanel*>());
        // A second Ctrl+F1 reuses the same window instead of making another.
        release(w, Qt::Key_F1, Qt::ControlModifier);
        QCOMPARE(w->secondDataWindow(), second);
    }

    // Over the application model: one data panel per engine, the favourite's countdown shown
    // and cancelled through the model, and closing the window finishes the model.
    void overModel()
    {
        QTemporaryDir dir;
        const QString settingsFile = dir.filePath(QStringLiteral("data/Settings.xml"));
        {
            // The scope writes and drops this settings object before the model reads the same
            // file.
            TalvimarkSettings prepared(settingsFile);
            prepared.reload();
            // No automatic search, so the test decides when the search on engine 0 starts.
            prepared.setStartDeviceSearchOnStartup(false);
            prepared.setLastVersion(QCoreApplication::applicationVersion());
            prepared.setDeviceDebug(true); // the virtual devices are offered
            prepared.setFavoriteDevice(QStringLiteral("GeneratorDevice"));
            // Multiple devices with a count of 2 make the model create two engines, hence two data
            // panels.
            prepared.setAllowMultipleDevices(true);
            prepared.setMultipleDevices(2);
            prepared.save();
        }
        TalvimarkModel::StartOptions options;
        options.settingsFile = settingsFile;
        options.simulateBle = true;
        // The model gets the records folder, the port and the http folder, all under the temporary
        // directory.
        TalvimarkModel model(dir.filePath(QStringLiteral("records")), 2336,
                             dir.filePath(QStringLiteral("http")), options);
        QVERIFY(model.isReady());
        // Created with new because the model keeps a pointer to it as its main window; it is
        // deleted below once closed.
        auto* window = new TalvimarkMainWindow(&model);
        QCOMPARE(model.mainWindow(), window);
        QCOMPARE(window->pageDevice()->dataPanels().size(), 2);
        QCOMPARE(window->pageDevice()->dataPanel(1)->engine(), model.engine(1));
        // isVisibleTo() tells whether the label would show once the window is shown, which works
        // before show() is called.
        QVERIFY(!window->pageDevice()->countdownLabel()->isVisibleTo(window));

        // A search on engine 0 starts the favourite's countdown, whose label names the favourite
        // device.
        model.startDeviceSearch(0);
        QTRY_VERIFY(window->pageDevice()->countdownLabel()->isVisibleTo(window));
        QVERIFY(window->pageDevice()->countdownLabel()->text().contains(QLatin1String("GeneratorDevice")));
        QSignalSpy timeouts(&model, &TalvimarkModel::favoriteDeviceTimeout);
        // Emitting the page's signal directly stands for the user cancelling; the model reports
        // one timeout with -1 and starts no device.
        emit window->pageDevice()->favoriteCountdownCancelled();
        QCOMPARE(timeouts.count(), 1);
        QCOMPARE(timeouts.at(0).at(0).toInt(), -1);
        QVERIFY(!window->pageDevice()->countdownLabel()->isVisibleTo(window));
        QVERIFY(!model.engine(0)->isDeviceStarted());

        window->show();
        // The close goes through, and closing the window finishes the model, which leaves it with
        // zero engines.
        QVERIFY(window->close());
        QCOMPARE(model.engineCount(), 0); // finished: every engine and thread ended
        delete window;
    }

    // The menu turns into a row and back.
    void menuOrientation()
    {
        // The menu starts vertical, with text under each icon.
        Fixture f;
        TalvimarkMainMenu* menu = f.window->menu();
        QToolButton* button = menu->button(f.window->pageDevice());
        QCOMPARE(menu->orientation(), Qt::Vertical);
        // Horizontal puts the text beside each icon; going back to vertical puts it under again.
        menu->changeOrientation(Qt::Horizontal);
        QCOMPARE(menu->orientation(), Qt::Horizontal);
        QCOMPARE(button->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
        menu->changeOrientation(Qt::Vertical);
        QCOMPARE(button->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    }
};

// QTEST_MAIN creates a full QApplication, which the shown windows and widgets need.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
