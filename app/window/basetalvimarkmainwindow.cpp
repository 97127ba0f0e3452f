/*
 * Gives every main window its shared behaviour: it keeps the window's full-screen state in step
 * with the settings' "FullScreen" flag, owns one console window created on first use, and maps key
 * releases to window actions. Keys it does not handle itself are broadcast through keyPressed().
 * The settings drive full screen through changedFullScreen, so the F11 and F12 handlers only write
 * the flag and let applyFullScreen() follow. The first showEvent() restores a saved full screen
 * and emits startupShown() once. closeEvent() asks mayClose() before it closes the console and
 * emits closing().
 */
#include "app/window/basetalvimarkmainwindow.h"

#include "app/window/consolewindow.h"
#include "infra/settings/talvimarksettings.h"

#include <QCloseEvent>
#include <QKeyEvent>

BaseTalvimarkMainWindow::BaseTalvimarkMainWindow(TalvimarkSettings* settings, QWidget* parent)
    : QMainWindow(parent), m_settings(settings)
{
    // Without settings, nothing connects here, so F12 does nothing and the startup full-screen
    // restore is skipped.
    if (m_settings)
        connect(m_settings, &TalvimarkSettings::changedFullScreen, this,
                &BaseTalvimarkMainWindow::applyFullScreen);
}

BaseTalvimarkMainWindow::~BaseTalvimarkMainWindow()
{
    // The console is a top-level window of its own, not a child: delete it with us.
    delete m_console;
}

TalvimarkSettings* BaseTalvimarkMainWindow::settings() const
{
    return m_settings;
}

ConsoleWindow* BaseTalvimarkMainWindow::consoleWindow() const
{
    return m_console;
}

bool BaseTalvimarkMainWindow::isConsoleKey(int key)
{
    return key == 0x60 || key == 0x401 || key == Qt::Key_Backtab;
}

ConsoleWindow* BaseTalvimarkMainWindow::openConsoleWindow()
{
    // The console is created without a parent, so it is a separate top-level window. The QPointer
    // turns null if the console is deleted elsewhere, and the next call then builds a fresh one.
    if (!m_console)
        m_console = new ConsoleWindow(nullptr);
    m_console->show();
    m_console->raise();
    m_console->activateWindow();
    return m_console;
}

void BaseTalvimarkMainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // The guard keeps the restore and startupShown() to the first showing, so a later show after a
    // hide or minimise does neither.
    if (!m_shownOnce) {
        m_shownOnce = true;
        // A window left in full screen comes back in full screen (after this showing completes).
        if (m_settings && m_settings->getFullScreen())
            QMetaObject::invokeMethod(
                this, [this] { applyFullScreen(m_settings && m_settings->getFullScreen()); },
                Qt::QueuedConnection);
        // This is emitted after the queued restore has been posted, so a receiver runs before the
        // window has gone full screen.
        emit startupShown();
    }
}

void BaseTalvimarkMainWindow::closeEvent(QCloseEvent* event)
{
    // A refused close leaves the console open and emits no closing().
    if (!mayClose()) {
        event->ignore();
        return;
    }
    // The console has no parent, so it has to be closed explicitly or it stays on screen after the
    // main window.
    if (m_console)
        m_console->close();
    emit closing();
    event->accept();
}

void BaseTalvimarkMainWindow::keyReleaseEvent(QKeyEvent* event)
{
    const int key = event->key();
    const bool ctrl = event->modifiers().testFlag(Qt::ControlModifier);
    const bool alt = event->modifiers().testFlag(Qt::AltModifier);
    if (ctrl && key == Qt::Key_F1) {
        openSecondDataWindow();
        return;
    }
    // F11 first clears the flag, and the change signal then drives applyFullScreen(false). After
    // that it flips between maximised and normal.
    if (!ctrl && key == Qt::Key_F11) {
        if (m_settings && m_settings->getFullScreen())
            m_settings->setFullScreen(false);
        if (isMaximized())
            showNormal();
        else
            showMaximized();
        return;
    }
    if (!ctrl && key == Qt::Key_F12) {
        // F12 only flips the flag; the window follows through changedFullScreen, which calls
        // applyFullScreen().
        if (m_settings)
            m_settings->setFullScreen(!m_settings->getFullScreen());
        return;
    }
    if (ctrl && isConsoleKey(key)) {
        openConsoleWindow();
        return;
    }
    if (key == Qt::Key_Back) {
        goBack();
        return;
    }
    // Each key handled above returns before this point, so only the other keys reach the base
    // class and the broadcast. A declined event is ignored and goes on to the parent widget.
    QMainWindow::keyReleaseEvent(event);
    bool decline = false;
    emit keyPressed(Qt::Key(key), ctrl, alt, decline);
    if (decline)
        event->ignore();
    else
        event->accept();
}

void BaseTalvimarkMainWindow::applyFullScreen(bool on)
{
    // Turning off leaves full screen only when the window is actually in it, so a maximised window
    // that was never full screen stays maximised.
    if (on)
        showFullScreen();
    else if (isFullScreen())
        showNormal();
}
