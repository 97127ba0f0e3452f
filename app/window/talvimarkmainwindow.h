#pragma once

#include "app/window/basetalvimarkmainwindow.h"
#include "app/window/questionhandler.h"
#include "app/window/windowcontext.h"

#include <QList>
#include <QPointer>

class DeviceDataPanel;
class Page;
class PageAbout;
class PageDevice;
class PageQuillarbor;
class PageSettings;
class PageViewRecord;
class QMenu;
class QStackedWidget;
class QSystemTrayIcon;
class TalvimarkMainMenu;
class TalvimarkModel;

// The application's main window: the page menu, the five pages, the page history with Back, the
// tray icon, drag and drop of a record file, the keep-running-in-background rule ("ServiceAppMode":
// a close hides the window instead) and the question on a language change.
class TalvimarkMainWindow : public BaseTalvimarkMainWindow
{
    Q_OBJECT
public:
    // The application's window: takes what it needs from the model; closing it (when allowed)
    // finishes the model and quits the application.
    explicit TalvimarkMainWindow(TalvimarkModel* model, QWidget* parent = nullptr);
    // A window over engines and settings of the caller's own (tests, tools).
    explicit TalvimarkMainWindow(const WindowContext& context, QWidget* parent = nullptr);
    ~TalvimarkMainWindow() override;

    TalvimarkMainMenu* menu() const { return m_menu; }
    QList<Page*> pages() const;
    PageDevice* pageDevice() const { return m_pageDevice; }
    PageQuillarbor* pageQuillarbor() const { return m_pageQuillarbor; }
    PageViewRecord* pageViewRecord() const { return m_pageViewRecord; }
    PageSettings* pageSettings() const { return m_pageSettings; }
    PageAbout* pageAbout() const { return m_pageAbout; }
    Page* currentPage() const;
    // Most recent last; the current page is the last entry.
    QList<Page*> history() const { return m_history; }
    QMenu* trayMenu() const { return m_trayMenu; }
    QSystemTrayIcon* trayIcon() const { return m_tray; }
    // The second view of the current device's data, null until Ctrl+F1 first opened it.
    QWidget* secondDataWindow() const { return m_secondWindow; }

    void setQuestionHandler(QuestionHandler::Ask ask);

public slots:
    void selectPage(Page* page);
    // Opens a record file in the records page (and shows that page).
    void openFile(const QString& fileName);
    // The tray's "Open".
    void showFromTray();
    // The tray's "Quit": asks, and on yes closes the window even in background mode.
    void quitFromTray();
    void goBack() override;

protected:
    void showEvent(QShowEvent* event) override;
    bool mayClose() override;
    void openSecondDataWindow() override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    // Whether the desktop offers a system tray; a seam for tests.
    virtual bool systemTrayAvailable() const;
    // Builds the tray icon when the desktop offers a tray (call once, after construction).
    void setUpTray();

private:
    void build();
    void onLanguageChanged(int language);
    int ask(const QString& title, const QString& text, const QStringList& buttons);

    WindowContext m_context;
    QPointer<TalvimarkModel> m_model;
    QuestionHandler::Ask m_ask;
    TalvimarkMainMenu* m_menu = nullptr;
    QStackedWidget* m_stack = nullptr;
    PageDevice* m_pageDevice = nullptr;
    PageQuillarbor* m_pageQuillarbor = nullptr;
    PageViewRecord* m_pageViewRecord = nullptr;
    PageSettings* m_pageSettings = nullptr;
    PageAbout* m_pageAbout = nullptr;
    QList<Page*> m_history;
    QMenu* m_trayMenu = nullptr;
    QSystemTrayIcon* m_tray = nullptr;
    QPointer<QWidget> m_secondWindow;
    bool m_quitRequested = false;
    bool m_trayChecked = false;
    int m_language = -1; // the language in effect (a change applies at the next start)
    bool m_revertingLanguage = false;
};
