#pragma once

#include <QObject>
#include <QStringList>
#include <QVariant>

// The interface of a settings object as the editors and the API see it: named values that can be
// read, written (also as text) and whose changes are announced by name.
class AbstractSettings : public QObject
{
    Q_OBJECT
public:
    explicit AbstractSettings(QObject* parent = nullptr);
    ~AbstractSettings() override;

    virtual QVariant getValue(const QString& name) const = 0;
    virtual bool setValue(const QString& name, const QVariant& value) = 0;
    virtual bool setTextValue(const QString& name, const QString& text) = 0;
    virtual QString getTextValue(const QString& name) const = 0;
    virtual bool containsProperty(const QString& name) const = 0;
    virtual QStringList getPropertiesNames() const = 0;

signals:
    // Emitted after every stored change, with the property's name.
    void propertyChanged(const QString& name);
};
