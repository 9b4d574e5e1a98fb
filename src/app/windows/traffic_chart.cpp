#include "app/windows/traffic_chart.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "app/windows/members_texts.h"
#include "core/traffic/rate_text.h"

namespace vorna {

namespace {

constexpr int axisSteps = 4;
const QColor sentColour(224, 123, 57);
const QColor receivedColour(59, 130, 196);

// The samples within the chart's five minutes.
std::vector<RateSample> inSpan(const std::vector<RateSample>& rates, TrafficClock::time_point now) {
    std::vector<RateSample> shown;
    for (const RateSample& sample : rates) {
        if (sample.at >= now - rateHistorySpan && sample.at <= now)
            shown.push_back(sample);
    }
    return shown;
}

uint64_t highestOf(const std::vector<RateSample>& rates) {
    uint64_t highest = 0;
    for (const RateSample& sample : rates)
        highest = std::max({highest, sample.sentPerSecond, sample.receivedPerSecond});
    return highest;
}

}  // namespace

TrafficChart::TrafficChart(QWidget* parent) : QWidget(parent) {
    setMinimumHeight(120);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize TrafficChart::sizeHint() const {
    return {600, 150};
}

void TrafficChart::setRates(std::vector<RateSample> rates, TrafficClock::time_point now) {
    rates_ = std::move(rates);
    now_ = now;
    update();
}

uint64_t TrafficChart::scaleTop() const {
    return rateScale(highestOf(inSpan(rates_, now_)), axisSteps).top;
}

void TrafficChart::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QFontMetrics metrics(font());
    const std::vector<RateSample> shown = inSpan(rates_, now_);
    const RateScale scale = rateScale(highestOf(shown), axisSteps);

    // The plot: right of the rate labels, above the time labels, below the legend.
    const int labelWidth = metrics.horizontalAdvance("0000 KiB/s") + 6;
    const int line = metrics.height();
    const QRectF plot(labelWidth, line + 6, width() - labelWidth - 8, height() - 2 * line - 12);
    if (plot.width() <= 10 || plot.height() <= 10)
        return;

    const QColor ink = palette().color(QPalette::WindowText);
    QColor grid = ink;
    grid.setAlpha(40);
    painter.fillRect(plot, palette().color(QPalette::Base));
    for (int step = 0; step <= axisSteps; ++step) {
        const double y = plot.bottom() - plot.height() * step / axisSteps;
        painter.setPen(QPen(grid, 1));
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        painter.setPen(ink);
        const QString label =
            QString::fromStdString(humanRate(scale.step * static_cast<uint64_t>(step)));
        painter.drawText(QRectF(0, y - line / 2.0, labelWidth - 6, line),
                         Qt::AlignRight | Qt::AlignVCenter, label);
    }
    painter.drawText(QRectF(plot.left(), plot.bottom() + 2, plot.width(), line),
                     Qt::AlignLeft | Qt::AlignTop, texts::fiveMinutesAgo());
    painter.drawText(QRectF(plot.left(), plot.bottom() + 2, plot.width(), line),
                     Qt::AlignRight | Qt::AlignTop, texts::now());

    if (shown.empty()) {
        painter.drawText(plot, Qt::AlignCenter, texts::waitingForTraffic());
        return;
    }

    const double span = std::chrono::duration<double>(rateHistorySpan).count();
    const auto pointOf = [&](const RateSample& sample, uint64_t rate) {
        const double age = std::chrono::duration<double>(now_ - sample.at).count();
        const double x = plot.right() - plot.width() * age / span;
        const double y = plot.bottom() -
                         plot.height() * static_cast<double>(rate) / static_cast<double>(scale.top);
        return QPointF(x, y);
    };
    const auto drawLine = [&](const QColor& colour, uint64_t RateSample::*member) {
        QPainterPath path;
        for (size_t i = 0; i < shown.size(); ++i) {
            const QPointF point = pointOf(shown[i], shown[i].*member);
            if (i == 0)
                path.moveTo(point);
            else
                path.lineTo(point);
        }
        painter.setPen(QPen(colour, 1.6));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(path);
    };
    painter.save();
    painter.setClipRect(plot);
    drawLine(receivedColour, &RateSample::receivedPerSecond);
    drawLine(sentColour, &RateSample::sentPerSecond);
    painter.restore();

    // The legend with the latest rates, above the plot.
    const RateSample& latest = shown.back();
    double x = plot.left();
    for (const auto& [colour, text] :
         {std::pair{receivedColour, texts::receivedRate().arg(QString::fromStdString(
                                        humanRate(latest.receivedPerSecond)))},
          std::pair{sentColour, texts::sentRate().arg(
                                    QString::fromStdString(humanRate(latest.sentPerSecond)))}}) {
        painter.fillRect(QRectF(x, 2 + line / 2.0 - 2, 12, 4), colour);
        x += 16;
        painter.setPen(ink);
        painter.drawText(QPointF(x, 2 + metrics.ascent()), text);
        x += metrics.horizontalAdvance(text) + 18;
    }
}

}  // namespace vorna
