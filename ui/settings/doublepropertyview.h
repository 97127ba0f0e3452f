/*
 * Declares the floating-point property view. It wraps a spin box with a suggestions drop-down,
 * exposes both, and steps the value with up and down.
 */
#pragma once

#include "ui/settings/basepropertyview.h"

class DoubleSpinBoxWithSuggestions;
class QDoubleSpinBox;

// A floating-point property: "Precision" sets the decimals, "Suggestions" the offered values.
class DoublePropertyView : public BasePropertyView
{
    Q_OBJECT
public:
    explicit DoublePropertyView(MetaDescription* description, QWidget* parent = nullptr);
    DoubleSpinBoxWithSuggestions* editor() const { return m_editor; }
    QDoubleSpinBox* spinBox() const;
    void up() override;
    void down() override;

protected:
    void showValue(const QVariant& value) override;

private:
    DoubleSpinBoxWithSuggestions* m_editor;
};
