#pragma once

#include <QJsonValue>
#include <QObject>
#include <QString>
#include <QVariant>

// One described value of an object: what an editor row or an API entry works with. The value
// itself lives in the object; a description reads and writes it there.
class AbstractMetaDescription : public QObject
{
    Q_OBJECT
public:
    explicit AbstractMetaDescription(QObject* parent = nullptr);
    ~AbstractMetaDescription() override;

    virtual QString getName() const = 0;
    virtual QVariant getValue() const = 0;
    virtual bool setValue(const QVariant& value) = 0;
    // Writes the default back into the object (nothing when there is none).
    virtual void setDefault() = 0;
    virtual bool setTextValue(const QString& text) = 0;
    virtual QString getTextValue() const = 0;
    virtual QJsonValue getJsonValue() const = 0;
    virtual bool setJsonValue(const QJsonValue& value) = 0;

signals:
    void valueChanged(const QVariant& value);

public slots:
    // Called when the object announces a change of the value; re-emits it as valueChanged().
    virtual void valueChangedSlot() = 0;
};
