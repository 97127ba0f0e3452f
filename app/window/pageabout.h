#pragma once

#include "app/window/page.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

// "About": the program's version, build date and bitness, the Qt and operating-system versions,
// the licences of what the program ships, and the change log.
class PageAbout : public Page
{
    Q_OBJECT
public:
    explicit PageAbout(QWidget* parent = nullptr);

    // The version block: name and version, "built on " and the build date, the bitness with
    // "-bit", the Qt version and the operating system.
    static QString versionText();
    // One line per component we ship: name, what it is for and its licence.
    static QStringList licenceLines();
    static QString changeLog();

    QLabel* versionLabel() const { return m_version; }
    QPlainTextEdit* changeLogView() const { return m_changeLog; }

public slots:
    void showChangeLog(bool shown);

private:
    QLabel* m_version;
    QPushButton* m_changeLogButton;
    QPlainTextEdit* m_changeLog;
};
