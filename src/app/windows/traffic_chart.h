#pragma once
// A small chart of an adapter's bytes sent and received per second over the last five
// minutes, drawn with QPainter. (Qt Charts would do it too, but it is GPLv3 only; these two
// lines and an axis need no library.)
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
    std::vector<RateSample> rates_;
    TrafficClock::time_point now_;
};

}  // namespace vorna
