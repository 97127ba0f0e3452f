#pragma once

#include <QList>
#include <QObject>
#include <QString>

// A chapter of the API reference: a name, an HTML description and its sub-chapters. Categories
// only order the reference; they do not change how commands run.
class HTWSCommandCategory : public QObject
{
    Q_OBJECT
public:
    explicit HTWSCommandCategory(QObject* parent = nullptr);
    HTWSCommandCategory(const QString& name, const QString& description,
                        const QList<HTWSCommandCategory*>& subcategories, QObject* parent = nullptr);

    QString name() const { return m_name; }
    QString description() const { return m_description; }
    // Not owned: categories live as long as the server that shows them.
    const QList<HTWSCommandCategory*>& subcategories() const { return m_subcategories; }

private:
    QString m_name;
    QString m_description;
    QList<HTWSCommandCategory*> m_subcategories;
};
