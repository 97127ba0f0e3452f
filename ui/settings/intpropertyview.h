#pragma once

#include "ui/settings/basepropertyview.h"

class QSpinBox;

// A spin box for an integral property, with the range, step, suffix and prefix of its metadata.
class IntPropertyView : public BasePropertyView
{
    Q_OBJECT
public:
    explicit IntPropertyView(MetaDescription* description, QWidget* parent = nullptr);
    QSpinBox* spinBox() const { return m_spin; }
    void up() override;
    void down() override;

protected:
    void showValue(const QVariant& value) override;

private:
    QSpinBox* m_spin;
};
