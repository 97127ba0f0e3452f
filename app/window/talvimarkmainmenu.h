#pragma once

#include <QList>
#include <QWidget>

class Page;
class QBoxLayout;
class QButtonGroup;
class QToolButton;

// The page menu: one checkable button per page (icon, title, tooltip), in a column by default or
// in a row. Clicking a button announces its page; the window shows it.
class TalvimarkMainMenu : public QWidget
{
    Q_OBJECT
public:
    explicit TalvimarkMainMenu(QWidget* parent = nullptr);

    void addPage(Page* page);
    QList<Page*> pages() const { return m_pages; }
    QToolButton* button(Page* page) const;
    Qt::Orientation orientation() const { return m_orientation; }

public slots:
    void changeOrientation(Qt::Orientation orientation, bool rebuildAnyway = false);
    // Checks the page's button without announcing it (the window selected the page itself).
    void markSelected(Page* page);

signals:
    void selected(Page* page);

private:
    void rebuild();

    QList<Page*> m_pages;
    QList<QToolButton*> m_buttons;
    QButtonGroup* m_group;
    QBoxLayout* m_layout;
    Qt::Orientation m_orientation = Qt::Vertical;
};
