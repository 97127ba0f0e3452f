/*
 * Constructs categories. The full constructor copies the name, description and sub-category
 * pointer list without taking ownership of them.
 */
#include "htwscommandcategory.h"

HTWSCommandCategory::HTWSCommandCategory(QObject* parent) : QObject(parent) {}

HTWSCommandCategory::HTWSCommandCategory(const QString& name, const QString& description,
                                         const QList<HTWSCommandCategory*>& subcategories, QObject* parent)
    : QObject(parent), m_name(name), m_description(description), m_subcategories(subcategories)
{
}
