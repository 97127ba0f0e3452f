/*
 * Edits a path as text, with a browse button. The button opens a folder dialog when the
 * special-type hint contains PickFolder (in any case) and a file dialog otherwise. Typed text is
 * written when editing finishes. A path picked in a dialog goes into the field and is written at
 * once.
 */
#include "ui/settings/specialpropertyview.h"

#include "infra/settings/metadescription.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QIcon>
#include <QLineEdit>
#include <QToolButton>

SpecialPropertyView::SpecialPropertyView(MetaDescription* d, QWidget* parent)
    : BasePropertyView(d, parent), m_edit(new QLineEdit), m_browse(new QToolButton),
      m_folder(d->getSpecialType().contains(QLatin1String("PickFolder"), Qt::CaseInsensitive))
{
    m_browse->setIcon(QIcon(QStringLiteral(":/Images/folder.svg")));
    m_browse->setText(QStringLiteral("…"));
    m_edit->setPlaceholderText(MetaDescription::translated(d->getPlaceholder()));
    auto* box = new QWidget(this);
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_edit, 1);
    layout->addWidget(m_browse);
    setEditor(box);
    connect(m_edit, &QLineEdit::editingFinished, this, [this] { writeText(m_edit->text()); });
    connect(m_browse, &QToolButton::clicked, this, &SpecialPropertyView::browse);
    showCurrentValue();
}

QString SpecialPropertyView::fileFilter() const
{
    const QString hint = description()->getSpecialType();
    const int colon = hint.indexOf(QLatin1Char(':'));
    // Everything after the first colon is the pattern list. "PickFile:*.edf *.bdf" gives "(*.edf
    // *.bdf)", while "PickFile" or "PickFile:" gives "(*.*)".
    const QString patterns = colon >= 0 ? hint.mid(colon + 1).trimmed() : QString();
    return QLatin1Char('(') + (patterns.isEmpty() ? QStringLiteral("*.*") : patterns) + QLatin1Char(')');
}

void SpecialPropertyView::browse()
{
    // The field's current text is where either dialog starts.
    const QString path = m_folder
                             ? QFileDialog::getExistingDirectory(this, tr("Open"), m_edit->text())
                             : QFileDialog::getOpenFileName(this, tr("Open"), m_edit->text(), fileFilter());
    // Both dialogs return an empty string on cancel, so the field and the stored value stay as
    // they were.
    if (path.isEmpty())
        return; // cancelled
    m_edit->setText(path);
    writeText(path);
}

void SpecialPropertyView::showValue(const QVariant& value)
{
    m_edit->setText(value.toString());
}
