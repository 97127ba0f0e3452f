/*
 * Shows each custom algorithm as a row: its elided name, a bar in the algorithm's colour and the
 * value with one decimal. setAlgorithms fixes the row count and resets every value to NaN.
 * setValues then repaints only the rows whose value changed, using the same rowRect geometry that
 * drawContent paints into.
 */
#include "ui/plots/customvaluesview.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

CustomValuesView::CustomValuesView(QWidget* parent) : PlotWidget(parent)
{
    setTitle(tr("Custom"));
    setPlotMargins(QMargins(8, 22, 8, 8));
}

QRect CustomValuesView::rowRect(int index) const
{
    const QRect plot = plotRect();
    const int n = std::max(1, int(m_names.size()));
    // Rows share the plot height at 12 to 28 px each, with a 3 px gap. n is at least 1, so there
    // is no division by zero.
    const int h = std::clamp(plot.height() / n, 12, 28);
    return QRect(plot.left(), plot.top() + index * h, plot.width(), h - 3);
}

void CustomValuesView::setAlgorithms(const QStringList& names, const QStringList& colours)
{
    m_names = names;
    m_colours.clear();
    for (int i = 0; i < names.size(); ++i) {
        // A missing or unparsable colour gives an invalid QColor, which is replaced by grey, so
        // m_colours always has one entry per name.
        const QColor c(i < colours.size() ? colours.at(i) : QString());
        m_colours.append(c.isValid() ? c : QColor(0x999999));
    }
    m_values = QVector<double>(names.size(), qQNaN());
    markAllChanged();
}

void CustomValuesView::setValues(const QVector<double>& values)
{
    for (int i = 0; i < m_values.size(); ++i) {
        // Values missing from the input become NaN. A NaN compared with a stored NaN counts as
        // unchanged, so unknown rows are not repainted on every call.
        const double v = i < values.size() ? values.at(i) : qQNaN();
        if (!(v == m_values.at(i)) && !(std::isnan(v) && std::isnan(m_values.at(i)))) {
            m_values[i] = v;
            markChanged(rowRect(i));
        }
    }
}

void CustomValuesView::drawContent(QPainter& p, const QRect& plot)
{
    Q_UNUSED(plot)
    const int nameWidth = 110;
    for (int i = 0; i < m_names.size(); ++i) {
        const QRect row = rowRect(i);
        p.setPen(QColor(0x333333));
        p.drawText(QRect(row.left(), row.top(), nameWidth - 4, row.height()),
                   Qt::AlignLeft | Qt::AlignVCenter,
                   p.fontMetrics().elidedText(m_names.at(i), Qt::ElideRight, nameWidth - 4));
        // The track follows the 110 px name column and leaves 60 px on the right for the number.
        const QRect track(row.left() + nameWidth, row.top() + 2, row.width() - nameWidth - 60,
                          row.height() - 4);
        p.fillRect(track, QColor(0xeeeeee));
        const double v = m_values.value(i, qQNaN());
        if (std::isfinite(v))
            p.fillRect(QRectF(track.left(), track.top(), track.width() * std::clamp(v, 0.0, 100.0) / 100.0,
                              track.height()),
                       m_colours.value(i));
        p.drawText(QRect(track.right() + 4, row.top(), 56, row.height()), Qt::AlignRight | Qt::AlignVCenter,
                   std::isfinite(v) ? QString::number(v, 'f', 1) : QStringLiteral("–"));
    }
}
