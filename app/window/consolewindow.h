#pragma once

#include <QWidget>

class QPlainTextEdit;
class QTreeWidget;

// The diagnostic console: the process's log (GlobalConsole) as it grows, and its named statuses
// and running averages. Created once by the main window and reused; closing it only hides it.
class ConsoleWindow : public QWidget
{
    Q_OBJECT
public:
    explicit ConsoleWindow(QWidget* parent = nullptr);

    QPlainTextEdit* logView() const { return m_log; }
    QTreeWidget* statusView() const { return m_statuses; }

private slots:
    void appendEntry(const QString& entry);
    void updateStatus(const QString& name, const QString& value);
    void removeStatus(const QString& name);
    void updateAverage(const QString& name, double value);

private:
    void setRow(const QString& name, const QString& value);

    QPlainTextEdit* m_log;
    QTreeWidget* m_statuses;
};
