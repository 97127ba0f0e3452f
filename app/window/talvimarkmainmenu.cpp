/*
 * Builds a column or row of checkable tool buttons, one per page, held in two parallel lists so
 * that a page's index in m_pages finds its button in m_buttons. A click emits selected with its
 * page. markSelected checks a button without emitting, so the window can bring the menu in line
 * after choosing a page itself. changeOrientation turns the layout's direction and restyles every
 * button.
 */
#include "app/window/talvimarkmainmenu.h"

#include "app/window/page.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QToolButton>

TalvimarkMainMenu::TalvimarkMainMenu(QWidget* parent)
    : QWidget(parent), m_group(new QButtonGroup(this)),
      m_layout(new QBoxLayout(QBoxLayout::TopToBottom, this))
{
    setObjectName(QStringLiteral("mainMenu"));
    // A plain widget paints a style sheet's background only when asked to.
    setAttribute(Qt::WA_StyledBackground, true);
    // Exclusive: checking one button unchecks the one checked before, so at most one page looks
    // selected.
    m_group->setExclusive(true);
    m_layout->setContentsMargins(4, 4, 4, 4);
    m_layout->setSpacing(2);
    // The stretch stays the layout's last item, which keeps the buttons packed at the start.
    m_layout->addStretch(1);
}

void TalvimarkMainMenu::addPage(Page* page)
{
    auto* button = new QToolButton(this);
    button->setObjectName(QStringLiteral("menuButton"));
    button->setText(page->title());
    button->setToolTip(page->pageToolTip());
    button->setIcon(page->icon());
    button->setIconSize(QSize(32, 32));
    button->setCheckable(true);
    button->setAutoRaise(true);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_group->addButton(button);
    connect(button, &QToolButton::clicked, this, [this, page] { emit selected(page); });
    m_pages << page;
    m_buttons << button;
    // count() - 1 is the stretch's position. With two buttons and the stretch, count() is 3, so
    // the new button goes to index 2, just before the stretch.
    m_layout->insertWidget(m_layout->count() - 1, button);
}

QToolButton* TalvimarkMainMenu::button(Page* page) const
{
    const int index = int(m_pages.indexOf(page));
    return index < 0 ? nullptr : m_buttons.at(index);
}

void TalvimarkMainMenu::changeOrientation(Qt::Orientation orientation, bool rebuildAnyway)
{
    if (orientation == m_orientation && !rebuildAnyway)
        return;
    m_orientation = orientation;
    rebuild();
}

void TalvimarkMainMenu::markSelected(Page* page)
{
    if (QToolButton* b = button(page))
        b->setChecked(true);
}

void TalvimarkMainMenu::rebuild()
{
    m_layout->setDirection(m_orientation == Qt::Vertical ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    for (QToolButton* b : qAsConst(m_buttons)) {
        b->setToolButtonStyle(m_orientation == Qt::Vertical ? Qt::ToolButtonTextUnderIcon
                                                            : Qt::ToolButtonTextBesideIcon);
        b->setSizePolicy(m_orientation == Qt::Vertical ? QSizePolicy::Expanding : QSizePolicy::Preferred,
                         QSizePolicy::Fixed);
    }
}
