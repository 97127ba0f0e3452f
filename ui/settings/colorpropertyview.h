#pragma once

#include "ui/settings/basepropertyview.h"

#include <QColor>

class QPushButton;

// A button filled with the colour; clicking opens a colour dialog.
class ColorPropertyView : public BasePropertyView
{
    Q_OBJECT
public:
    explicit ColorPropertyView(MetaDescription* description, QWidget* parent = nullptr);
    QPushButton* button() const { return m_button; }
    QColor colour() const { return m_colour; }

protected:
    void showValue(const QVariant& value) override;

private:
    void pick();
    QPushButton* m_button;
    QColor m_colour;
};
