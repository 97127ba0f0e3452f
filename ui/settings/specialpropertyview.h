#pragma once

#include "ui/settings/basepropertyview.h"

class QLineEdit;
class QToolButton;

// A path field with a browse button. The hint "PickFile" (optionally "PickFile:*.edf *.bdf")
// opens a file dialog, "PickFolder" a folder dialog.
class SpecialPropertyView : public BasePropertyView
{
    Q_OBJECT
public:
    explicit SpecialPropertyView(MetaDescription* description, QWidget* parent = nullptr);
    QLineEdit* lineEdit() const { return m_edit; }
    QToolButton* browseButton() const { return m_browse; }
    bool picksFolder() const { return m_folder; }
    // "(*.*)" unless the hint names extensions after a colon.
    QString fileFilter() const;

protected:
    void showValue(const QVariant& value) override;

private:
    void browse();
    QLineEdit* m_edit;
    QToolButton* m_browse;
    bool m_folder;
};
