#pragma once
// A small chart of an adapter's bytes sent and received per second over the last five
// minutes, drawn with QPainter. (Qt Charts would do it too, but it is GPLv3 only; these two
// lines and an axis need no library.)
#include <QPixmap>
#include <QWidget>
#include <vector>

#include "core/traffic/rate_history.h"

namespace vorna {

class TrafficChart : public QWidget {
    Q_OBJECT
  public:
    explicit TrafficChart(QWidget* parent = nullptr);

    // The rates to draw, oldest first, and the moment the chart's right edge stands for.
    void setRates(std::vector<RateSample> rates, TrafficClock::time_point now);
    const std::vector<RateSample>& rates() const { return rates_; }

    // The top of the rate axis now (what the highest line is labelled).
    uint64_t scaleTop() const;

    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    // Where the lines go: right of the rate labels, above the time labels, below the legend.
    QRectF plotArea() const;
    // The frame, grid and axis labels for the scale, drawn again only when the size or the
    // scale changes: a cycle repaints only the lines and the legend.
    const QPixmap& background(uint64_t scaleTop);

    std::vector<RateSample> rates_;
    TrafficClock::time_point now_;
    QPixmap background_;
    uint64_t backgroundTop_ = 0;
};

}  // namespace vorna
