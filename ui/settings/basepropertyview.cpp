/*
 * Builds a property editor row: the subclass's editor followed by a restore-default button, tied
 * to a MetaDescription. Edits reach the description through writeValue() or writeText(). Changes
 * of the description come back through metaValueChanged(), which marks the view as showing so that
 * the editor's own change signals during showValue() are not written back. Without a description,
 * showCurrentValue() does nothing and every write returns false.
 */
#include "ui/settings/basepropertyview.h"

#include "infra/settings/metadescription.h"
#include "infra/settings/settingsvaluehelper.h"

#include "ui/uiresources.h"

#include <QHBoxLayout>
#include <QToolButton>

BasePropertyView::BasePropertyView(MetaDescription* description, QWidget* parent)
    : QWidget(parent), m_description(description)
{
    UiResources::ensureLoaded();
    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 5, 0);
    m_layout->setSpacing(4);
    m_defaultButton = new QToolButton(this);
    m_defaultButton->setObjectName(QStringLiteral("defaultButton"));
    m_defaultButton->setText(QStringLiteral("↺"));
    m_defaultButton->setAutoRaise(true);
    m_layout->addWidget(m_defaultButton);
    if (m_description) {
        // The parsed default in the value's own text form: "O1,O2" and "0.1", not the
        // declaration's "\"O1,O2\"" and "0.1f".
        const QString text =
            SettingsValueHelper::toText(m_description->getDefault(), m_description->getProperty());
        m_defaultButton->setToolTip(tr("Set default to") + QLatin1Char(' ') + text);
        connect(m_defaultButton, &QToolButton::clicked, this, &BasePropertyView::restoreDefault);
        connect(m_description, &AbstractMetaDescription::valueChanged, this,
                &BasePropertyView::metaValueChanged);
    }
    setDefaultButtonVisible(true);
}

BasePropertyView::~BasePropertyView() = default;

void BasePropertyView::setDefaultButtonVisible(bool visible)
{
    m_defaultButtonWanted = visible;
    // The button appears only when it is asked for and the description has a default that is
    // neither hidden nor read-only.
    const bool hasDefault = m_description && m_description->hasDefault() && !m_description->isHideDefault() &&
                            !m_description->isReadOnly();
    m_defaultButton->setVisible(visible && hasDefault);
}

QString BasePropertyView::translatedSuffixOrPrefix(const QString& text)
{
    // Empty text is returned untranslated.
    return text.isEmpty() ? text : MetaDescription::translated(text);
}

void BasePropertyView::setEditor(QWidget* editor)
{
    // Index 0 puts the editor before the default button, and stretch 1 gives it the spare width.
    m_layout->insertWidget(0, editor, 1);
    setFocusProxy(editor);
}

void BasePropertyView::showCurrentValue()
{
    if (m_description)
        metaValueChanged(m_description->getValue());
}

void BasePropertyView::metaValueChanged(const QVariant& value)
{
    // Set while showing, so a signal such as a check box's toggled() fired by showValue() reaches
    // writeValue() and is dropped.
    m_showing = true;
    showValue(value);
    m_showing = false;
}

void BasePropertyView::restoreDefault()
{
    if (m_description && m_description->hasDefault() && !m_description->isReadOnly())
        m_description->setDefault();
}

bool BasePropertyView::writeValue(const QVariant& value)
{
    if (m_showing || !m_description || m_description->isReadOnly())
        return false;
    return m_description->setValue(value);
}

bool BasePropertyView::writeText(const QString& text)
{
    if (m_showing || !m_description || m_description->isReadOnly())
        return false;
    return m_description->setTextValue(text);
}
