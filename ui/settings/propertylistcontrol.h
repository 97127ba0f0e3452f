#pragma once

#include "ui/settings/basepropertylistwidget.h"

#include <QPointer>

class MetaDescription;
class NTSettings;

// The rows of one category of a settings object (or single described properties added one by
// one). Rows bound to other properties ("VisibleBound") are shown or hidden whenever one of
// those properties changes.
class PropertyListControl : public BasePropertyListWidget
{
    Q_OBJECT
public:
    explicit PropertyListControl(QWidget* parent = nullptr);
    // All visible properties of `category` of `settings`, by priority, then declaration order.
    PropertyListControl(NTSettings* settings, const QString& category, QWidget* parent = nullptr);

    // Adds one row; false when the property is unknown or marked NotVisible.
    bool addProperty(NTSettings* settings, const QString& name);
    bool addPropertyToLayout(MetaDescription* description);
    int visiblePropertyCount() const;
    BasePropertyView* editor(const QString& name) const { return getWidgetInfo(name).editor; }

public slots:
    // Re-evaluates the bindings that depend on `changedName` (all rows for an empty name).
    void checkVisibility(const QString& changedName = QString());

signals:
    void propertyVisibilityChanged(int visibleProperties);
    void manageCategoryVisibilityChanged();

private:
    void watch(NTSettings* settings);
    QVector<QPointer<NTSettings>> m_watched;
    QHash<QString, MetaDescription*> m_descriptions;
    int m_lastVisibleCount = -1;
};
