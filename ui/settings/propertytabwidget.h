#pragma once

#include <QHash>
#include <QStringList>
#include <QTabWidget>

class NTSettings;
class PropertyListControl;

// One tab per category of a settings object, each a PropertyListControl. A tab whose rows are
// all hidden by their bindings is disabled, and the style sheet shrinks a disabled tab to nothing.
class PropertyTabWidget : public QTabWidget
{
    Q_OBJECT
public:
    explicit PropertyTabWidget(NTSettings* settings, QWidget* parent = nullptr);

    QStringList categories() const { return m_categories; }
    PropertyListControl* listControl(const QString& category) const { return m_lists.value(category); }
    int tabIndex(const QString& category) const;
    bool isCategoryShown(const QString& category) const;
    void moveTab(const QString& category, int index);

private:
    void updateTab(PropertyListControl* list);
    QHash<QString, PropertyListControl*> m_lists;
    QStringList m_categories;
};
