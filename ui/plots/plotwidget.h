#pragma once

#include <QImage>
#include <QMargins>
#include <QString>
#include <QWidget>

class PlotScale;

// Base of the data views: a title, a plot area inside margins, and a cached background (frame,
// grid, axis labels, band shading) that is rebuilt only when the size or the axes change.
// Subclasses draw the static part in drawBackground() and the live part in drawContent(); new
// data calls markChanged() with the rectangle that changed, so only that part is repainted.
class PlotWidget : public QWidget
{
    Q_OBJECT
public:
    explicit PlotWidget(QWidget* parent = nullptr);
    ~PlotWidget() override;

    void setTitle(const QString& title);
    QString title() const { return m_title; }
    void setPlotMargins(const QMargins& margins);
    QRect plotRect() const;
    QSize sizeHint() const override { return QSize(320, 200); }
    QSize minimumSizeHint() const override { return QSize(120, 80); }

    // Draws axes and grid for the two scales: vertical lines at the x ticks, horizontal at the
    // y ticks, labelled in the margins.
    static void drawAxes(QPainter& painter, const QRect& plot, const PlotScale& x, const PlotScale& y,
                         int xTicks, int yTicks, const QString& xUnit = QString(),
                         const QString& yUnit = QString());
    static QString tickText(double value);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

    virtual void drawBackground(QPainter& painter, const QRect& plot);
    virtual void drawContent(QPainter& painter, const QRect& plot) = 0;

    // The background must be rebuilt (axes or ranges changed); repaints everything.
    void invalidateBackground();
    void markChanged(const QRect& rect);
    void markAllChanged();

private:
    QImage m_background;
    bool m_backgroundValid = false;
    QString m_title;
    QMargins m_margins{40, 22, 10, 22};
};
