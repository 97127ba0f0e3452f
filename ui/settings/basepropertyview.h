#pragma once

#include <QVariant>
#include <QWidget>

class MetaDescription;
class QHBoxLayout;
class QToolButton;

// The editor of one described property. It shows the value, follows the description's
// valueChanged() (so edits made elsewhere, by the API or another editor, appear here), writes
// the user's edits back through the description (the settings object stores and saves them),
// and offers a button that restores the default.
class BasePropertyView : public QWidget
{
    Q_OBJECT
public:
    explicit BasePropertyView(MetaDescription* description, QWidget* parent = nullptr);
    ~BasePropertyView() override;

    MetaDescription* description() const { return m_description; }
    QToolButton* defaultButton() const { return m_defaultButton; }
    // The default button is shown only when there is a default to restore.
    void setDefaultButtonVisible(bool visible);
    // Unit texts are translated in the "Generic" context; "!-" marks an untranslated symbol.
    static QString translatedSuffixOrPrefix(const QString& text);

    // One step up or down, for editors that have steps (the scale rows use them).
    virtual void up() {}
    virtual void down() {}

public slots:
    void metaValueChanged(const QVariant& value);
    void restoreDefault();

protected:
    // Puts the editor in front of the default button; call once from the subclass constructor,
    // then showValue() with the current value.
    void setEditor(QWidget* editor);
    void showCurrentValue();
    virtual void showValue(const QVariant& value) = 0;
    // Writes an edit back; ignored while the view itself is showing a value.
    bool writeValue(const QVariant& value);
    bool writeText(const QString& text);
    bool isShowing() const { return m_showing; }

private:
    MetaDescription* m_description;
    QHBoxLayout* m_layout;
    QToolButton* m_defaultButton;
    bool m_showing = false;
    bool m_defaultButtonWanted = true;
};
