#pragma once

#include "ui/plots/plotwidget.h"

#include <QColor>
#include <QStringList>
#include <QVector>

// The values of the user's custom algorithms: one horizontal bar per value with its name and
// number, in the algorithm's colour. Bars are scaled to 0..100 (the algorithms' usual range);
// larger values fill the bar and still print their number.
class CustomValuesView : public PlotWidget
{
    Q_OBJECT
public:
    explicit CustomValuesView(QWidget* parent = nullptr);
    QStringList names() const { return m_names; }
    QVector<double> values() const { return m_values; }
    QRect rowRect(int index) const;

public slots:
    // Names with their colours ("#F00" style texts; an invalid one draws in grey).
    void setAlgorithms(const QStringList& names, const QStringList& colours);
    void setValues(const QVector<double>& values);

protected:
    void drawContent(QPainter& painter, const QRect& plot) override;

private:
    QStringList m_names;
    QVector<QColor> m_colours;
    QVector<double> m_values;
};
