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
    // `caption` and `icon` replace the property's display name and icon when given.
    bool addProperty(NTSettings* settings, const QString& name, const QString& caption = QString(),
                     const QString& icon = QString());
    bool addPropertyToLayout(MetaDescription* description, const QString& caption = QString(),
                             const QString& icon = QString());
    int visiblePropertyCount() const;
    // Rows placed outside the settings page (the trace view's scale rows) are shown whatever
    // their bindings say; their owner decides.
    void setBindingsIgnored(bool ignored);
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
    bool m_bindingsIgnored = false;
};
