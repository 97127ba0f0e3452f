#pragma once

#include "ui/settings/basepropertyview.h"

class QPlainTextEdit;

// Multi-line text (formulas, label lists); stored when the field loses focus.
class MultilinePropertyView : public BasePropertyView
{
    Q_OBJECT
public:
    explicit MultilinePropertyView(MetaDescription* description, QWidget* parent = nullptr);
    QPlainTextEdit* textEdit() const { return m_edit; }

protected:
    void showValue(const QVariant& value) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPlainTextEdit* m_edit;
};
