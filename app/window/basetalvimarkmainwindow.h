#pragma once

#include <QMainWindow>
#include <QPointer>

class ConsoleWindow;
class TalvimarkSettings;

// The shell every main window shares: the diagnostic console windows (created on demand, reused,
// closing one only hides it), the full-screen keys and the key signal the views listen to, and
// the close protocol (the derived window may refuse a close).
//
// Keys (on release): Ctrl+F1 opens the second data window; F11 turns "FullScreen" off when it was
// on and toggles maximised/normal; F12 toggles "FullScreen"; Ctrl with the key left of 1 (` or
// Ё, key codes 0x60 and 0x401) or Backtab opens the console; Back goes back in the page history.
// Every other key is announced with keyPressed() after the window's own handling; a receiver
// that sets decline marks the event as not accepted.
class BaseTalvimarkMainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit BaseTalvimarkMainWindow(TalvimarkSettings* settings, QWidget* parent = nullptr);
    ~BaseTalvimarkMainWindow() override;

    TalvimarkSettings* settings() const;
    // The console window, null until it was first opened.
    ConsoleWindow* consoleWindow() const;
    // The key (with Ctrl) that opens the console.
    static bool isConsoleKey(int key);

public slots:
    ConsoleWindow* openConsoleWindow();

signals:
    void startupShown();
    void closing();
    void keyPressed(Qt::Key key, bool ctrl, bool alt, bool& decline);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

    // The derived window's say in a close: false refuses it (the window may hide instead).
    virtual bool mayClose() { return true; }
    virtual void openSecondDataWindow() {}
    // The Back key; the derived window walks its page history.
    virtual void goBack() {}

private:
    void applyFullScreen(bool on);

    QPointer<TalvimarkSettings> m_settings;
    QPointer<ConsoleWindow> m_console;
    bool m_shownOnce = false;
};
