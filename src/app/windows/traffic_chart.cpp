/*
 * Draws sent and received rates as two lines over a cached background. setRates stores the samples
 * with their reference time and asks for a repaint; paintEvent then drops samples outside the time
 * span, derives the scale from the highest one left, and draws background, lines and legend in
 * that order. Both the background and the lines take their geometry from plotArea, which keeps the
 * grid and the curves aligned.
 */
#include "app/windows/traffic_chart.h"

#include <QPainter>
#include <QPolygonF>
#include <algorithm>

#include "app/windows/members_texts.h"
#include "core/traffic/rate_text.h"

namespace vorna {

namespace {

// Four steps make five grid lines, as both ends of the axis get one.
constexpr int axisSteps = 4;
const QColor sentColour(224, 123, 57);
const QColor receivedColour(59, 130, 196);

// The samples within the chart's five minutes.
std::vector<RateSample> inSpan(const std::vector<RateSample>& rates, TrafficClock::time_point now) {
    std::vector<RateSample> shown;
    for (const RateSample& sample : rates) {
        // Both ends count as inside. A sample later than now is dropped, as it would land right of
        // the plot.
        if (sample.at >= now - rateHistorySpan && sample.at <= now)
            shown.push_back(sample);
    }
    return shown;
}

// Sent and received share one maximum, so both lines are drawn to the same scale. An empty list
// gives 0.
uint64_t highestOf(const std::vector<RateSample>& rates) {
    uint64_t highest = 0;
    for (const RateSample& sample : rates)
        highest = std::max({highest, sample.sentPerSecond, sample.receivedPerSecond});
    return highest;
}

}  // namespace

TrafficChart::TrafficChart(QWidget* parent) : QWidget(parent) {
    // It paints every pixel itself (the background below is opaque): Qt need not paint the
    // window's background under it first each second.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAutoFillBackground(false);
    setMinimumHeight(120);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize TrafficChart::sizeHint() const {
    return {600, 150};
}

void TrafficChart::setRates(std::vector<RateSample> rates, TrafficClock::time_point now) {
    // Without samples the chart stays as it is, whatever the time.
    const bool unchanged = rates.empty() && rates_.empty();
    rates_ = std::move(rates);
    now_ = now;
    // Going from samples to none still repaints, which replaces the lines with the waiting text.
    if (!unchanged)
        update();
}

uint64_t TrafficChart::scaleTop() const {
    // Must stay the same calculation as in paintEvent, or the reported top would differ from the
    // drawn axis.
    return rateScale(highestOf(inSpan(rates_, now_)), axisSteps).top;
}

QRectF TrafficChart::plotArea() const {
    const QFontMetrics metrics(font());
    const int labelWidth = metrics.horizontalAdvance("0000 KiB/s") + 6;
    const int line = metrics.height();
    // At 600 by 150 with a line height of 16, the plot starts at y 22 and is 106 high. It ends at
    // 128, which leaves room below for the time labels.
    return {static_cast<qreal>(labelWidth), line + 6.0, width() - labelWidth - 8.0,
            height() - 2.0 * line - 12};
}

const QPixmap& TrafficChart::background(uint64_t scaleTop) {
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    // Sizes are compared in device pixels, so a change of pixel ratio that alters them rebuilds
    // the pixmap too. The initial null pixmap fails this test for any non-empty widget.
    if (background_.size() == pixels && backgroundTop_ == scaleTop)
        return background_;
    background_ = QPixmap(pixels);
    background_.setDevicePixelRatio(ratio);
    // Opaque, so that drawing it is a copy rather than a blend.
    background_.fill(palette().color(QPalette::Window));
    backgroundTop_ = scaleTop;

    QPainter painter(&background_);
    painter.setFont(font());
    const QFontMetrics metrics(font());
    const int line = metrics.height();
    const QRectF plot = plotArea();
    const QColor ink = palette().color(QPalette::WindowText);
    QColor grid = ink;
    grid.setAlpha(40);
    painter.fillRect(plot, palette().color(QPalette::Base));
    // Integer division: a top of 4000 gives a step of 1000 and labels for 0, 1000, 2000, 3000 and
    // 4000.
    const uint64_t step = scaleTop / axisSteps;
    for (int at = 0; at <= axisSteps; ++at) {
        // Widget y grows downwards, so step 0 sits on the bottom edge and the last step on the top
        // edge.
        const double y = plot.bottom() - plot.height() * at / axisSteps;
        painter.setPen(QPen(grid, 1));
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        painter.setPen(ink);
        painter.drawText(QRectF(0, y - line / 2.0, plot.left() - 6, line),
                         Qt::AlignRight | Qt::AlignVCenter,
                         QString::fromStdString(humanRate(step * static_cast<uint64_t>(at))));
    }
    const QRectF times(plot.left(), plot.bottom() + 2, plot.width(), line);
    painter.drawText(times, Qt::AlignLeft | Qt::AlignTop, texts::fiveMinutesAgo());
    painter.drawText(times, Qt::AlignRight | Qt::AlignTop, texts::now());
    return background_;
}

void TrafficChart::paintEvent(QPaintEvent* /*event*/) {
    const QRectF plot = plotArea();
    if (plot.width() <= 10 || plot.height() <= 10)
        return;
    const std::vector<RateSample> shown = inSpan(rates_, now_);
    const RateScale scale = rateScale(highestOf(shown), axisSteps);
    QPainter painter(this);
    // Covers the whole widget, which WA_OpaquePaintEvent requires, and so wipes the previous lines
    // and legend.
    painter.drawPixmap(0, 0, background(scale.top));
    const QColor ink = palette().color(QPalette::WindowText);
    if (shown.empty()) {
        painter.setPen(ink);
        painter.drawText(plot, Qt::AlignCenter, texts::waitingForTraffic());
        return;
    }

    painter.setRenderHint(QPainter::Antialiasing);
    const double span = std::chrono::duration<double>(rateHistorySpan).count();
    // Age runs leftwards from the right edge: with a span of 300 seconds and a plot 600 wide, a
    // sample 60 seconds old lies 120 left of it. A rate of half the top lies at mid-height. The
    // division needs scale.top above zero, even when all rates are 0.
    const auto pointOf = [&](const RateSample& sample, uint64_t rate) {
        const double age = std::chrono::duration<double>(now_ - sample.at).count();
        const double x = plot.right() - plot.width() * age / span;
        const double y = plot.bottom() -
                         plot.height() * static_cast<double>(rate) / static_cast<double>(scale.top);
        return QPointF(x, y);
    };
    // The member pointer picks which rate to plot, so both lines share this code.
    const auto drawLine = [&](const QColor& colour, uint64_t RateSample::*member) {
        QPolygonF points;
        points.reserve(static_cast<qsizetype>(shown.size()));
        for (const RateSample& sample : shown)
            points << pointOf(sample, sample.*member);
        QPen pen(colour, 1);
        // A cosmetic pen keeps its width whatever the painter's transformation.
        pen.setCosmetic(true);
        painter.setPen(pen);
        painter.drawPolyline(points);
    };
    painter.save();
    // The clip keeps pen edges inside the plot. It has to be undone before the legend, which lies
    // above the plot and would be cut away.
    painter.setClipRect(plot);
    drawLine(receivedColour, &RateSample::receivedPerSecond);
    // Drawn second, so the sent line lies on top where the two cross.
    drawLine(sentColour, &RateSample::sentPerSecond);
    painter.restore();

    // The legend with the latest rates, above the plot.
    const QFontMetrics metrics(font());
    const int line = metrics.height();
    // The last sample is the newest because setRates takes them oldest first and inSpan keeps the
    // order. The early return above ensures there is one.
    const RateSample& latest = shown.back();
    double x = plot.left();
    for (const auto& [colour, text] :
         {std::pair{receivedColour, texts::receivedRate().arg(QString::fromStdString(
                                        humanRate(latest.receivedPerSecond)))},
          std::pair{sentColour, texts::sentRate().arg(
                                    QString::fromStdString(humanRate(latest.sentPerSecond)))}}) {
        // The swatch is 12 wide and 4 high, centred on the text line; advancing x by 16 leaves a
        // gap of 4 before the text.
        painter.fillRect(QRectF(x, 2 + line / 2.0 - 2, 12, 4), colour);
        x += 16;
        painter.setPen(ink);
        painter.drawText(QPointF(x, 2 + metrics.ascent()), text);
        x += metrics.horizontalAdvance(text) + 18;
    }
}

}  // namespace vorna
