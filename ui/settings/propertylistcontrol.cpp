/*
 * Builds rows of property editors from settings metadata and keeps bound rows shown or hidden.
 * Each property name gets one row, made by PropertyViewFactory and recorded in m_descriptions.
 * checkVisibility walks these rows when a watched settings object reports a change, evaluates them
 * with PropertyEditorRules, and then reports the visible row count.
 */
#include "ui/settings/propertylistcontrol.h"

#include "infra/settings/metadescription.h"
#include "infra/settings/metadescriptor.h"
#include "infra/settings/ntsettings.h"
#include "ui/settings/basepropertyview.h"
#include "ui/settings/propertyeditorrules.h"
#include "ui/settings/propertyviewfactory.h"

#include "ui/uiresources.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>

#include <algorithm>

namespace {

// Copies the description's bindings into the form that PropertyEditorRules evaluates.
QVector<PropertyEditorRules::Binding> bindingsOf(const MetaDescription* d)
{
    QVector<PropertyEditorRules::Binding> out;
    for (const MetaDescription::VisibilityBinding& b : d->getVisibilityBindings())
        out.append({b.property, b.value});
    return out;
}

} // namespace

PropertyListControl::PropertyListControl(QWidget* parent) : BasePropertyListWidget(parent)
{
    UiResources::ensureLoaded();
}

PropertyListControl::PropertyListControl(NTSettings* settings, const QString& category, QWidget* parent)
    : BasePropertyListWidget(parent)
{
    UiResources::ensureLoaded();
    QVector<MetaDescription*> items;
    for (AbstractMetaDescription* a : settings->metaDescriptor()->items()) {
        auto* d = qobject_cast<MetaDescription*>(a);
        if (d && d->isVisible() && d->getCategory() == category)
            items.append(d);
    }
    // The stable sort keeps declaration order among equal priorities.
    std::stable_sort(items.begin(), items.end(), [](const MetaDescription* a, const MetaDescription* b) {
        return a->getPriority() < b->getPriority();
    });
    for (MetaDescription* d : items)
        addPropertyToLayout(d);
    // Watching starts before the first check so that later changes re-evaluate the rows. The first
    // check applies the bindings to the current values.
    watch(settings);
    checkVisibility();
}

void PropertyListControl::watch(NTSettings* settings)
{
    // Each settings object is connected once. A null or repeated object is ignored, so rows from
    // one object do not trigger duplicate checks.
    if (!settings || m_watched.contains(settings))
        return;
    m_watched.append(settings);
    connect(settings, &AbstractSettings::propertyChanged, this, &PropertyListControl::checkVisibility);
}

bool PropertyListControl::addProperty(NTSettings* settings, const QString& name, const QString& caption,
                                      const QString& icon)
{
    MetaDescription* d = settings ? settings->metaDescription(name) : nullptr;
    if (!d || !d->isVisible())
        return false;
    watch(settings);
    // The full check that follows also covers a new row bound to properties that already changed.
    const bool added = addPropertyToLayout(d, caption, icon);
    checkVisibility();
    return added;
}

bool PropertyListControl::addPropertyToLayout(MetaDescription* d, const QString& caption,
                                              const QString& iconPath)
{
    // A name that is already present is refused, so adding a property twice returns false and
    // keeps the first row.
    if (!d || !d->isVisible() || m_descriptions.contains(d->getName()))
        return false;
    const QString name = caption.isEmpty() ? d->getDisplayName() : caption;
    const QString iconFile = iconPath.isEmpty() ? d->getIcon() : iconPath;
    auto* label = new QLabel(QCoreApplication::translate("Generic", name.toUtf8().constData()));
    label->setObjectName(QStringLiteral("propertyHeaderLabel"));
    if (!d->getDescription().isEmpty())
        label->setToolTip(MetaDescription::translated(d->getDescription()));
    QWidget* header = label;
    // With an icon, the header becomes a row holding a 16x16 icon and the label. Without one, the
    // label itself is the header.
    if (!iconFile.isEmpty()) {
        header = new QWidget;
        auto* row = new QHBoxLayout(header);
        row->setContentsMargins(0, 0, 0, 0);
        auto* icon = new QLabel;
        icon->setPixmap(QIcon(iconFile).pixmap(16, 16));
        icon->setFixedSize(16, 16);
        row->addWidget(icon);
        row->addWidget(label, 1);
    }
    int span = 1;
    // span starts at 1 and is passed by address, so the factory can change the column span.
    BasePropertyView* editor = PropertyViewFactory::getPropertyView(d, this, &span);
    editor->setEnabled(!d->isReadOnly());
    addRow(d->getName(), header, editor, span);
    m_descriptions.insert(d->getName(), d);
    return true;
}

int PropertyListControl::visiblePropertyCount() const
{
    int n = 0;
    for (const QString& name : propertyNames())
        n += isItemShown(name) ? 1 : 0;
    return n;
}

void PropertyListControl::setBindingsIgnored(bool ignored)
{
    m_bindingsIgnored = ignored;
    if (ignored)
        showItems(propertyNames());
    else
        checkVisibility();
}

void PropertyListControl::checkVisibility(const QString& changedName)
{
    if (m_bindingsIgnored)
        return;
    // An empty name means a full check. It always counts as touched, so it emits even when no row
    // has bindings.
    bool touched = changedName.isEmpty();
    for (auto it = m_descriptions.constBegin(); it != m_descriptions.constEnd(); ++it) {
        const MetaDescription* d = it.value();
        const QVector<PropertyEditorRules::Binding> bindings = bindingsOf(d);
        if (bindings.isEmpty())
            continue;
        const bool depends =
            std::any_of(bindings.begin(), bindings.end(),
                        [&](const PropertyEditorRules::Binding& b) { return b.property == changedName; });
        // Example: a change of "Mode" re-checks only the rows that have a binding on "Mode".
        if (!changedName.isEmpty() && !depends)
            continue;
        touched = true;
        // Bound names are looked up on the row's own settings object. If getObject is not an
        // AbstractSettings, every lookup gives an empty string.
        auto* settings = qobject_cast<AbstractSettings*>(d->getObject());
        const bool shown = PropertyEditorRules::visible(bindings, [settings](const QString& name) {
            return settings ? settings->getTextValue(name) : QString();
        });
        setItemShown(it.key(), shown);
    }
    // A named change that touched no row emits nothing.
    if (!touched)
        return;
    const int visible = visiblePropertyCount();
    emit propertyVisibilityChanged(visible);
    // m_lastVisibleCount starts at -1, so the first check always emits
    // manageCategoryVisibilityChanged. After that it fires only when the count differs.
    if (visible != m_lastVisibleCount) {
        m_lastVisibleCount = visible;
        emit manageCategoryVisibilityChanged();
    }
}
