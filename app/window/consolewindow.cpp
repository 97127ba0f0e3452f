/*
 * Shows the process log and its statuses in a two-tab window that mirrors GlobalConsole. The
 * constructor subscribes to the console's signals first and then seeds both views with what is
 * already there. After that the slots keep the views current. Statuses and running averages share
 * one two-column table with one row per exact name.
 */
#include "app/window/consolewindow.h"

#include "infra/console/globalconsole.h"

#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

ConsoleWindow::ConsoleWindow(QWidget* parent)
    : QWidget(parent, Qt::Window), m_log(new QPlainTextEdit(this)), m_statuses(new QTreeWidget(this))
{
    setObjectName(QStringLiteral("consoleWindow"));
    setWindowTitle(tr("Console"));
    setMinimumSize(400, 300);
    m_log->setReadOnly(true);
    // The console keeps at most this many lines per type; the view need not hold more.
    m_log->setMaximumBlockCount(GlobalConsole::MaxLinesPerType);
    m_log->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_statuses->setColumnCount(2);
    m_statuses->setHeaderLabels({tr("Name"), tr("Value")});
    m_statuses->setRootIsDecorated(false);

    auto* tabs = new QTabWidget(this);
    tabs->addTab(m_log, tr("Log"));
    tabs->addTab(m_statuses, tr("Status"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(tabs);

    GlobalConsole* console = GlobalConsole::Instance();
    // Connect first, then read the text so far: a line written in between shows twice at worst,
    // never not at all. Writers in other threads reach us queued (automatic connection).
    connect(console, &GlobalConsole::newEntry, this, &ConsoleWindow::appendEntry);
    connect(console, &GlobalConsole::updatedStatus, this, &ConsoleWindow::updateStatus);
    connect(console, &GlobalConsole::statusCleared, this, &ConsoleWindow::removeStatus);
    connect(console, &GlobalConsole::updatedAverage, this, &ConsoleWindow::updateAverage);
    m_log->setPlainText(GlobalConsole::currentText());
    for (const QString& name : GlobalConsole::getStatusNames())
        setRow(name, GlobalConsole::getStatus(name));
    for (const QString& name : GlobalConsole::getAverageNames())
        updateAverage(name, GlobalConsole::getAverage(name).average);
}

void ConsoleWindow::appendEntry(const QString& entry)
{
    m_log->appendPlainText(entry);
}

void ConsoleWindow::updateStatus(const QString& name, const QString& value)
{
    setRow(name, value);
}

void ConsoleWindow::removeStatus(const QString& name)
{
    // The match is exact on column 0. Statuses and averages share that column, so an average with
    // the same name loses its row too. Deleting an item also takes it out of the tree.
    const QList<QTreeWidgetItem*> items = m_statuses->findItems(name, Qt::MatchExactly, 0);
    qDeleteAll(items);
}

void ConsoleWindow::updateAverage(const QString& name, double value)
{
    // The value keeps six significant digits. For example, 3.14159265 shows as "3.14159" and
    // 1234567.0 as "1.23457e+06".
    setRow(name, QString::number(value, 'g', 6));
}

void ConsoleWindow::setRow(const QString& name, const QString& value)
{
    const QList<QTreeWidgetItem*> items = m_statuses->findItems(name, Qt::MatchExactly, 0);
    // A new name appends a top-level row, and a known name has only its value column rewritten. If
    // duplicate rows exist, only the first one is updated.
    QTreeWidgetItem* item = items.isEmpty() ? new QTreeWidgetItem(m_statuses, {name}) : items.first();
    item->setText(1, value);
}
