/*
 * Builds one scrollable tab per category of a settings object, each holding a PropertyListControl.
 * A tab is disabled when its list has no visible rows, and the style sheet shrinks disabled tabs
 * to zero width. Tabs are found by the category stored as tab data, so lookups still work after
 * tabs are moved.
 */
#include "ui/settings/propertytabwidget.h"

#include "infra/settings/metadescription.h"
#include "infra/settings/metadescriptor.h"
#include "infra/settings/ntsettings.h"
#include "ui/settings/propertylistcontrol.h"

#include <QCoreApplication>
#include <QScrollArea>
#include <QTabBar>
#include <QVBoxLayout>

PropertyTabWidget::PropertyTabWidget(NTSettings* settings, QWidget* parent) : QTabWidget(parent)
{
    tabBar()->setStyleSheet(
        QStringLiteral("QTabBar::tab:disabled {width: 0px; color: transparent; background: transparent;}"));
    QStringList categories;
    for (AbstractMetaDescription* a : settings->metaDescriptor()->items()) {
        auto* d = qobject_cast<MetaDescription*>(a);
        // Only visible properties create categories, so a category that holds only hidden
        // properties gets no tab.
        if (d && d->isVisible() && !categories.contains(d->getCategory()))
            categories << d->getCategory();
    }
    // Category names carry their order ("1.Common", "2.DataProcessing"); uncategorised last.
    std::sort(categories.begin(), categories.end(), [](const QString& a, const QString& b) {
        // The empty category sorts after all named ones: "2.DataProcessing", "" and "1.Common" end
        // up as "1.Common", "2.DataProcessing", "".
        if (a.isEmpty() != b.isEmpty())
            return b.isEmpty();
        return QString::localeAwareCompare(a, b) < 0;
    });
    for (const QString& category : categories) {
        auto* list = new PropertyListControl(settings, category);
        list->layout()->setContentsMargins(8, 8, 8, 8);
        auto* page = new QWidget;
        auto* column = new QVBoxLayout(page);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(list);
        // The stretch keeps the rows at the top when the page is taller than the list.
        column->addStretch(1);
        auto* scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidget(page);
        const QString title = category.isEmpty()
                                  ? QCoreApplication::translate("Generic", "Other")
                                  : QCoreApplication::translate("Generic", category.toUtf8().constData());
        const int index = addTab(scroll, title);
        // The tab is identified by the raw category, not by the translated title.
        tabBar()->setTabData(index, category);
        m_lists.insert(category, list);
        m_categories << category;
        connect(list, &PropertyListControl::propertyVisibilityChanged, this,
                [this, list] { updateTab(list); });
        // Called once here, because the list emits its first visibility signal in its constructor,
        // before this connection exists.
        updateTab(list);
    }
}

int PropertyTabWidget::tabIndex(const QString& category) const
{
    for (int i = 0; i < count(); ++i) {
        if (tabBar()->tabData(i).toString() == category)
            return i;
    }
    return -1;
}

bool PropertyTabWidget::isCategoryShown(const QString& category) const
{
    const int index = tabIndex(category);
    return index >= 0 && isTabEnabled(index);
}

void PropertyTabWidget::updateTab(PropertyListControl* list)
{
    // m_lists.key does a linear search for the list's category.
    const int index = tabIndex(m_lists.key(list));
    if (index < 0)
        return;
    const bool any = list->visiblePropertyCount() > 0;
    setTabEnabled(index, any);
    // If the current tab has just been disabled, the first enabled tab becomes current. If no tab
    // is enabled, the current tab stays.
    if (!any && currentIndex() == index) {
        for (int i = 0; i < count(); ++i) {
            if (isTabEnabled(i)) {
                setCurrentIndex(i);
                break;
            }
        }
    }
}

void PropertyTabWidget::moveTab(const QString& category, int index)
{
    const int from = tabIndex(category);
    // An unknown category or an out-of-range target is ignored.
    if (from >= 0 && index >= 0 && index < count())
        tabBar()->moveTab(from, index);
}
