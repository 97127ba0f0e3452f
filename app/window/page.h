#pragma once

#include <QIcon>
#include <QString>
#include <QWidget>

// Base of every page of the main window: what the menu shows for it (icon, title, tooltip) and
// the page's say in the window's Back key.
class Page : public QWidget
{
    Q_OBJECT
public:
    Page(const QString& title, const QString& toolTip, const QString& iconPath, QWidget* parent = nullptr);

    QString title() const { return m_title; }
    QString pageToolTip() const { return m_toolTip; }
    QString iconPath() const { return m_iconPath; }
    QIcon icon() const { return QIcon(m_iconPath); }

    // The Back key: true when the page used it itself (the window then leaves the history alone).
    virtual bool consumeBack() { return false; }

private:
    QString m_title;
    QString m_toolTip;
    QString m_iconPath;
};
