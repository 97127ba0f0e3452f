/*
 * Places property rows in a two-column grid and keeps three lookups in step: the row list in order
 * of addition, a name-to-row map and a per-name shown flag. A header's visibility depends on both
 * its row's flag and the global header switch, so setItemShown() and showHeaders() each combine
 * the two. Unknown names and rows are ignored or answered with an empty WidgetInfo.
 */
#include "ui/settings/basepropertylistwidget.h"

#include "ui/settings/basepropertyview.h"

#include <QGridLayout>

BasePropertyListWidget::BasePropertyListWidget(QWidget* parent)
    : QWidget(parent), m_grid(new QGridLayout(this))
{
    // Column 1 takes the extra width, so editors grow while headers keep their size.
    m_grid->setColumnStretch(1, 1);
    m_grid->setVerticalSpacing(4);
}

BasePropertyListWidget::~BasePropertyListWidget() = default;

void BasePropertyListWidget::addRow(const QString& name, QWidget* header, BasePropertyView* editor,
                                    int columnSpan)
{
    // Rows are numbered in order of addition; a repeated name points the map at the newer row
    // while the list keeps both.
    const int row = m_rows.size();
    m_grid->addWidget(header, row, 0);
    m_grid->addWidget(editor, row, 1, 1, columnSpan);
    WidgetInfo info;
    info.name = name;
    info.header = header;
    info.editor = editor;
    info.row = row;
    m_rows.append(info);
    m_rowOfName.insert(name, row);
    m_shown.insert(name, true);
    header->setVisible(m_headersShown);
}

BasePropertyListWidget::WidgetInfo BasePropertyListWidget::getWidgetInfo(int row) const
{
    // An index out of range gives a default WidgetInfo, whose row is -1 and whose pointers are
    // null.
    return row >= 0 && row < m_rows.size() ? m_rows.at(row) : WidgetInfo();
}

BasePropertyListWidget::WidgetInfo BasePropertyListWidget::getWidgetInfo(const QString& name) const
{
    return getWidgetInfo(m_rowOfName.value(name, -1));
}

QStringList BasePropertyListWidget::propertyNames() const
{
    QStringList names;
    for (const WidgetInfo& info : m_rows)
        names << info.name;
    return names;
}

void BasePropertyListWidget::setItemShown(const QString& name, bool shown)
{
    const WidgetInfo info = getWidgetInfo(name);
    // Names never added are ignored.
    if (info.row < 0)
        return;
    m_shown[name] = shown;
    if (info.header)
        info.header->setVisible(shown && m_headersShown);
    if (info.editor)
        info.editor->setVisible(shown);
}

void BasePropertyListWidget::hideItems(const QStringList& names)
{
    for (const QString& n : names)
        setItemShown(n, false);
}

void BasePropertyListWidget::showItems(const QStringList& names)
{
    for (const QString& n : names)
        setItemShown(n, true);
}

bool BasePropertyListWidget::isItemShown(const QString& name) const
{
    // Unknown names count as hidden.
    return m_shown.value(name, false);
}

void BasePropertyListWidget::setEditorsEnabled(bool enabled)
{
    for (const WidgetInfo& info : m_rows) {
        if (info.editor)
            info.editor->setEnabled(enabled);
    }
}

void BasePropertyListWidget::setFocusAt(int row)
{
    const WidgetInfo info = getWidgetInfo(row);
    if (info.editor)
        info.editor->setFocus();
}

void BasePropertyListWidget::setFocusAtFirst()
{
    for (const WidgetInfo& info : m_rows) {
        // Picks the first row, in order of addition, whose editor is shown and enabled.
        if (isItemShown(info.name) && info.editor && info.editor->isEnabled()) {
            info.editor->setFocus();
            return;
        }
    }
}

void BasePropertyListWidget::showDefaultButtons(bool show)
{
    for (const WidgetInfo& info : m_rows) {
        if (info.editor)
            info.editor->setDefaultButtonVisible(show);
    }
}

void BasePropertyListWidget::showHeaders(bool show)
{
    m_headersShown = show;
    for (const WidgetInfo& info : m_rows) {
        // A header is visible only when headers are on and its row is shown.
        if (info.header)
            info.header->setVisible(show && isItemShown(info.name));
    }
}
