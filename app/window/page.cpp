/*
 * Stores the title, tooltip and icon path that the menu shows for a page.
 */
#include "app/window/page.h"

Page::Page(const QString& title, const QString& toolTip, const QString& iconPath, QWidget* parent)
    : QWidget(parent), m_title(title), m_toolTip(toolTip), m_iconPath(iconPath)
{
}
