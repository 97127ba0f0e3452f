/*
 * Declares the property row grid: subclasses add rows through addRow() and the grid() layout, and
 * callers find rows by name or index to show, hide, enable or focus them.
 */
#pragma once

#include <QHash>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QWidget>

#include "ui/settings/basepropertyview.h"
class QGridLayout;

// A grid of property rows: header in column 0, editor in column 1 (and 2 when it spans two).
// Rows are remembered by property name.
class BasePropertyListWidget : public QWidget
{
    Q_OBJECT
public:
    struct WidgetInfo
    {
        QString name;
        // QPointer fields turn null if the widget is destroyed, so callers test them before use.
        QPointer<QWidget> header;
        QPointer<BasePropertyView> editor;
        // -1 marks an info for a row that does not exist.
        int row = -1;
    };

    explicit BasePropertyListWidget(QWidget* parent = nullptr);
    ~BasePropertyListWidget() override;

    WidgetInfo getWidgetInfo(int row) const;
    WidgetInfo getWidgetInfo(const QString& name) const;
    int rowCount() const { return m_rows.size(); }
    QStringList propertyNames() const;

    void hideItems(const QStringList& names);
    void showItems(const QStringList& names);
    bool isItemShown(const QString& name) const;
    void setEditorsEnabled(bool enabled);
    void setFocusAt(int row);
    void setFocusAtFirst();
    void showDefaultButtons(bool show);
    void showHeaders(bool show);

protected:
    QGridLayout* grid() const { return m_grid; }
    void addRow(const QString& name, QWidget* header, BasePropertyView* editor, int columnSpan);
    void setItemShown(const QString& name, bool shown);

private:
    QGridLayout* m_grid;
    QVector<WidgetInfo> m_rows;
    QHash<QString, int> m_rowOfName;
    // Shown state per name, kept apart from the widgets' own visibility.
    QHash<QString, bool> m_shown;
    // Applied to headers added later as well.
    bool m_headersShown = true;
};
