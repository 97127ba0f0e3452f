/*
 * Builds the main window from a WindowContext: five pages in a stack, a menu button per page, a
 * tray menu and, on first show, a tray icon when the desktop has one. selectPage, the menu and
 * goBack share m_history, whose last entry is the page shown. Every question goes through the
 * exchangeable m_ask handler, which decides quitting, tray quit and a language change. mayClose
 * applies background mode: with ServiceAppMode set, a close hides or minimises the window unless a
 * quit was confirmed. A dropped file opens in the records page.
 */
#include "app/window/talvimarkmainwindow.h"

#include "app/window/devicedatapanel.h"
#include "app/window/filedrophelper.h"
#include "app/window/pageabout.h"
#include "app/window/pagedevice.h"
#include "app/window/pagequillarbor.h"
#include "app/window/pagesettings.h"
#include "app/window/pageviewrecord.h"
#include "app/window/talvimarkmainmenu.h"
#include "app/window/windowresources.h"
#include "infra/console/globalconsole.h"
#include "infra/settings/talvimarksettings.h"

#include <QAction>
#include <QApplication>
#include <QDebug>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QMimeData>
#include <QStackedWidget>
#include <QSystemTrayIcon>
#include <QVBoxLayout>

// m_ask starts as the message-box handler; setQuestionHandler can replace it.
TalvimarkMainWindow::TalvimarkMainWindow(const WindowContext& context, QWidget* parent)
    : BaseTalvimarkMainWindow(context.settings, parent), m_context(context),
      m_ask(&QuestionHandler::messageBox)
{
    build();
    // The favourite is stored in the settings when there are any, and the device list is refreshed
    // either way. The model-based constructor sends this request to the model instead.
    connect(m_pageDevice, &PageDevice::favoriteRequested, this, [this](const QString& name) {
        if (m_context.settings)
            m_context.settings->setFavoriteDevice(name);
        m_pageDevice->refreshFoundDevices();
    });
}

// m_secondWindow is a QPointer, so the delete does nothing if the window is already gone or was
// never opened.
TalvimarkMainWindow::~TalvimarkMainWindow()
{
    // Top-level windows of our own that have no parent.
    delete m_secondWindow;
}

void TalvimarkMainWindow::build()
{
    // Resources are registered first so that the icons loaded below and in the pages resolve.
    WindowResources::ensureLoaded();
    setObjectName(QStringLiteral("mainWindow"));
    setWindowTitle(QStringLiteral("TalvimarkPro"));
    setWindowIcon(QIcon(QStringLiteral(":/Images/PageIcons/main.png")));
    setMinimumSize(900, 600);
    setAcceptDrops(true);

    m_menu = new TalvimarkMainMenu(this);
    m_stack = new QStackedWidget(this);
    m_pageDevice = new PageDevice(m_context, m_stack);
    m_pageQuillarbor = new PageQuillarbor(m_context.settings, m_context.embedWebPages, m_stack);
    m_pageViewRecord = new PageViewRecord(m_context.apiPort, m_context.embedWebPages, m_stack);
    m_pageSettings = new PageSettings(m_context.settings, m_stack);
    m_pageAbout = new PageAbout(m_stack);
    // The order of pages() gives both the stack index and the menu order, so the two always line
    // up.
    for (Page* page : pages()) {
        m_stack->addWidget(page);
        m_menu->addPage(page);
    }
    connect(m_menu, &TalvimarkMainMenu::selected, this, &TalvimarkMainWindow::selectPage);
    connect(this, &BaseTalvimarkMainWindow::keyPressed, m_pageDevice, &PageDevice::onKeyPressed);

    auto* central = new QWidget(this);
    auto* layout = new QHBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_menu);
    // Only the stack gets a stretch factor, so extra width goes to the page and the menu keeps its
    // own size.
    layout->addWidget(m_stack, 1);
    setCentralWidget(central);

    // The tray's menu exists even where no tray does, so its texts are the same everywhere.
    m_trayMenu = new QMenu(this);
    QAction* open = m_trayMenu->addAction(tr("Open"));
    QAction* quit = m_trayMenu->addAction(tr("Quit"));
    connect(open, &QAction::triggered, this, &TalvimarkMainWindow::showFromTray);
    connect(quit, &QAction::triggered, this, &TalvimarkMainWindow::quitFromTray);

    if (m_context.settings) {
        // Without settings m_language stays -1, and no language question is ever asked.
        m_language = int(m_context.settings->getLanguage());
        connect(m_context.settings, &TalvimarkSettings::changedLanguage, this,
                [this](BaseTalvimarkSettings::TalvimarkLanguage value) { onLanguageChanged(int(value)); });
    }
    // Called last so that m_history starts with the device page as its single entry.
    selectPage(m_pageDevice);
}

QList<Page*> TalvimarkMainWindow::pages() const
{
    return {m_pageDevice, m_pageQuillarbor, m_pageViewRecord, m_pageSettings, m_pageAbout};
}

Page* TalvimarkMainWindow::currentPage() const
{
    return qobject_cast<Page*>(m_stack->currentWidget());
}

void TalvimarkMainWindow::setQuestionHandler(QuestionHandler::Ask ask)
{
    m_ask = ask ? std::move(ask) : QuestionHandler::Ask(&QuestionHandler::messageBox);
}

int TalvimarkMainWindow::ask(const QString& title, const QString& text, const QStringList& buttons)
{
    return m_ask(this, title, text, buttons);
}

void TalvimarkMainWindow::selectPage(Page* page)
{
    // A null page, or one that is not in the stack, leaves the page, the menu and the history
    // unchanged.
    if (!page || m_stack->indexOf(page) < 0)
        return;
    m_stack->setCurrentWidget(page);
    m_menu->markSelected(page);
    // Selecting the page already shown adds nothing to go back to.
    if (m_history.isEmpty() || m_history.last() != page)
        m_history << page;
}

void TalvimarkMainWindow::goBack()
{
    Page* page = currentPage();
    // The page may use Back itself, for example to leave an inner view. Then the history stays as
    // it is.
    if (page && page->consumeBack())
        return;
    // With history [Device, Settings], Settings is removed and Device is shown. The stack is set
    // directly rather than through selectPage, so nothing is added back to the history.
    if (m_history.size() > 1) {
        m_history.removeLast();
        Page* previous = m_history.last();
        m_stack->setCurrentWidget(previous);
        m_menu->markSelected(previous);
        return;
    }
    // A single entry leaves nothing to go back to, so the user is asked about quitting. 0 is the
    // first button, "Yes".
    if (ask(tr("Внимание!"), tr("Вы хотите выйти из приложения?"), {tr("Yes"), tr("No")}) == 0) {
        m_quitRequested = true;
        close();
    }
}

void TalvimarkMainWindow::openFile(const QString& fileName)
{
    // The page is selected first so that it is shown and recorded in the history before it loads
    // the file.
    selectPage(m_pageViewRecord);
    m_pageViewRecord->openFile(fileName);
}

void TalvimarkMainWindow::showFromTray()
{
    // showNormal is called only when the window is minimised or hidden, so a visible maximised
    // window keeps its size.
    if (isMinimized() || !isVisible())
        showNormal();
    raise();
    activateWindow();
}

void TalvimarkMainWindow::quitFromTray()
{
    // Any answer other than the first button ("Yes") leaves the window as it is.
    if (ask(tr("Close"), tr("Are you sure you want to close TalvimarkPro?"), {tr("Yes"), tr("No")}) != 0)
        return;
    // Quitting must end the program even when a close would only hide the window.
    m_quitRequested = true;
    close();
}

void TalvimarkMainWindow::showEvent(QShowEvent* event)
{
    // The tray is looked for once the window is shown: a derived window's answer counts then.
    setUpTray();
    // setUpTray returns at once after its first call, so later shows create no second icon.
    BaseTalvimarkMainWindow::showEvent(event);
}

bool TalvimarkMainWindow::mayClose()
{
    // Closing is allowed after a confirmed quit, without settings, or when background mode is off.
    // The parentless second window must be closed by hand.
    if (m_quitRequested || !m_context.settings || !m_context.settings->getServiceAppMode()) {
        if (m_secondWindow)
            m_secondWindow->close();
        return true;
    }
    // Keep running in the background. Without a tray icon a hidden window could not be brought
    // back, so it is minimised instead.
    if (m_tray) {
        hide();
    } else {
        GlobalConsole::writeLine(QStringLiteral("No system tray: the window is minimised instead of hidden"));
        showMinimized();
    }
    return false;
}

bool TalvimarkMainWindow::systemTrayAvailable() const
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void TalvimarkMainWindow::setUpTray()
{
    if (m_trayChecked)
        return;
    // The flag is set before the check, so a desktop without a tray is asked only once.
    m_trayChecked = true;
    if (!systemTrayAvailable()) {
        qDebug() << "No system tray available";
        return;
    }
    m_tray = new QSystemTrayIcon(QIcon(QStringLiteral(":/Images/PageIcons/main.png")), this);
    m_tray->setToolTip(QStringLiteral("TalvimarkPro"));
    m_tray->setContextMenu(m_trayMenu);
    connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // A single click or a double click brings the window back; the context click opens
        // m_trayMenu.
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
            showFromTray();
    });
    m_tray->show();
}

void TalvimarkMainWindow::openSecondDataWindow()
{
    // The window is built once and reused. The engine is the one current at that first build.
    if (!m_secondWindow) {
        DeredoCore* engine = m_pageDevice->currentEngine();
        // No parent, so it is a separate top-level window; the destructor deletes it.
        auto* window = new QWidget(nullptr, Qt::Window);
        window->setObjectName(QStringLiteral("secondDataWindow"));
        window->setWindowTitle(tr("TalvimarkPro data"));
        window->resize(900, 600);
        auto* layout = new QVBoxLayout(window);
        layout->setContentsMargins(4, 4, 4, 4);
        auto* panel = new DeviceDataPanel(engine, m_context.settings, nullptr, window);
        layout->addWidget(panel);
        connect(this, &BaseTalvimarkMainWindow::keyPressed, panel, &DeviceDataPanel::onKeyPressed);
        m_secondWindow = window;
    }
    m_secondWindow->show();
    m_secondWindow->raise();
    m_secondWindow->activateWindow();
}

void TalvimarkMainWindow::dragEnterEvent(QDragEnterEvent* event)
{
    // Both enter and move must accept, or no drop is offered. Both use the same test.
    if (FileDropHelper::droppableFile(event->mimeData()).isEmpty())
        event->ignore();
    else
        event->acceptProposedAction();
}

void TalvimarkMainWindow::dragMoveEvent(QDragMoveEvent* event)
{
    if (FileDropHelper::droppableFile(event->mimeData()).isEmpty())
        event->ignore();
    else
        event->acceptProposedAction();
}

void TalvimarkMainWindow::dropEvent(QDropEvent* event)
{
    const QString file = FileDropHelper::droppableFile(event->mimeData());
    if (file.isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    openFile(file);
}

void TalvimarkMainWindow::onLanguageChanged(int language)
{
    // setLanguage below emits changedLanguage again, and m_revertingLanguage stops that echo from
    // asking a second time.
    if (m_revertingLanguage || language == m_language)
        return;
    const int answer =
        ask(tr("Language"),
            tr("To translate the app to the other language a restart is required. \nRestart now?"),
            {tr("Cancel"), tr("Not now")});
    // With 0 in effect and 1 chosen, "Not now" stores 1 but m_language stays 0. Choosing 0 again
    // later then matches m_language and asks nothing.
    if (answer == 1)
        return; // kept: the new language applies at the next start
    // Cancelled (or the question closed): the language in effect stays the stored one.
    m_revertingLanguage = true;
    // settings is non-null here, because the connection is made only when settings exist.
    m_context.settings->setLanguage(BaseTalvimarkSettings::TalvimarkLanguage(m_language));
    m_revertingLanguage = false;
}
