/*
 * Builds the About page: a selectable version block, the component licence list, and a change log
 * hidden behind a checkable button. versionText(), licenceLines() and changeLog() are static and
 * build their text on each call. The constructor calls each of them once, so the page shows the
 * values as they were at construction.
 */
#include "app/window/pageabout.h"

#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSysInfo>
#include <QVBoxLayout>

#ifndef TALVIMARK_VERSION_TEXT
// This build-time fallback is used only when the application object has no version set.
#define TALVIMARK_VERSION_TEXT "0.0.0"
#endif

PageAbout::PageAbout(QWidget* parent)
    : Page(tr("About"), tr("Program info and feedback"), QStringLiteral(":/Images/PageIcons/info.png"),
           parent),
      m_version(new QLabel(versionText(), this)),
      m_changeLogButton(new QPushButton(tr("Open change log"), this)),
      m_changeLog(new QPlainTextEdit(changeLog(), this))
{
    setObjectName(QStringLiteral("pageAbout"));
    auto* title = new QLabel(tr("About"), this);
    title->setObjectName(QStringLiteral("pageTitle"));
    m_version->setObjectName(QStringLiteral("aboutVersion"));
    m_version->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* licences = new QLabel(tr("Components and their licences:") + QLatin1Char('\n') +
                                    licenceLines().join(QLatin1Char('\n')),
                                this);
    licences->setObjectName(QStringLiteral("aboutLicences"));
    licences->setWordWrap(true);
    licences->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A checkable button emits toggled(bool), which carries the shown state straight into
    // showChangeLog().
    m_changeLogButton->setCheckable(true);
    m_changeLog->setReadOnly(true);
    m_changeLog->setVisible(false);
    connect(m_changeLogButton, &QPushButton::toggled, this, &PageAbout::showChangeLog);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addWidget(m_version);
    layout->addSpacing(12);
    layout->addWidget(licences);
    layout->addSpacing(12);
    layout->addWidget(m_changeLogButton, 0, Qt::AlignLeft);
    // With stretch 1, the change log takes the spare height when it is visible.
    layout->addWidget(m_changeLog, 1);
    layout->addStretch(0);
}

QString PageAbout::versionText()
{
    // The name falls back to a fixed text when the application object has none set.
    const QString name = QCoreApplication::applicationName().isEmpty() ? QStringLiteral("TalvimarkPro")
                                                                       : QCoreApplication::applicationName();
    const QString version = QCoreApplication::applicationVersion().isEmpty()
                                ? QStringLiteral(TALVIMARK_VERSION_TEXT)
                                : QCoreApplication::applicationVersion();
    QStringList lines;
    lines << name + QLatin1Char(' ') + version;
    // __DATE__ and __TIME__ are fixed when this file is compiled, not when the program is linked
    // or run.
    lines << tr("built on ") + QStringLiteral(__DATE__ " " __TIME__);
    // WordSize is the pointer width in bits, so a 64-bit build shows "64-bit".
    lines << QString::number(QSysInfo::WordSize) + QStringLiteral("-bit");
    lines << QStringLiteral("Qt ") + QString::fromLatin1(qVersion());
    lines << QSysInfo::prettyProductName() + QStringLiteral(" (") + QSysInfo::kernelType() +
                 QLatin1Char(' ') + QSysInfo::kernelVersion() + QLatin1Char(')');
    return lines.join(QLatin1Char('\n'));
}

QStringList PageAbout::licenceLines()
{
    return {
        QStringLiteral("Qt 5 (Core, Gui, Widgets, Network, WebSockets, Bluetooth, Qml, Multimedia, Svg, "
                       "WebEngine): GNU LGPL 3.0"),
        QStringLiteral("Qt WebEngine's Chromium: BSD-style and other open-source licences (see its notices)"),
        QStringLiteral("Roboto Condensed typeface: Apache License 2.0"),
        QStringLiteral("Eigen: Mozilla Public License 2.0"),
        QStringLiteral("http-parser: MIT License"),
        QStringLiteral("nlohmann/json: MIT License")};
}

QString PageAbout::changeLog()
{
    QFile file(QStringLiteral(":/Texts/changelog.txt"));
    // A missing or unreadable resource leaves the change log empty.
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

void PageAbout::showChangeLog(bool shown)
{
    m_changeLog->setVisible(shown);
}
