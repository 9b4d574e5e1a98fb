#include "app/windows/traffic_chart.h"

#include <gtest/gtest.h>

#include <QImage>

namespace vorna {
namespace {

using namespace std::chrono_literals;

enum class Tint { Blue, Orange };

// Pixels of the received line's blue or the sent line's orange, anti-aliased edges included;
// the grid, the axis and the texts are grey.
int pixelsOf(const QImage& image, Tint tint) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            const bool blue = pixel.blue() > pixel.red() + 40;
            const bool orange = pixel.red() > pixel.blue() + 40;
            count += tint == Tint::Blue ? blue : orange;
        }
    }
    return count;
}

std::vector<RateSample> rates(TrafficClock::time_point now, uint64_t sent, uint64_t received,
                              int seconds) {
    std::vector<RateSample> samples;
    for (int i = seconds; i >= 0; --i)
        samples.push_back({now - std::chrono::seconds(i), sent, received});
    return samples;
}

TEST(TrafficChart, DrawsBothLinesOnAScaleInHumanUnits) {
    TrafficChart chart;
    chart.resize(600, 150);
    const auto now = TrafficClock::now();
    chart.setRates(rates(now, 3000, 150 * 1024, 120), now);
    EXPECT_EQ(chart.scaleTop(), 200u * 1024);  // 50 KiB/s steps
    const QImage drawn = chart.grab().toImage();
    // Two minutes of five: lines of about 240 pixels each, and the legend's marks.
    EXPECT_GT(pixelsOf(drawn, Tint::Blue), 200);    // received
    EXPECT_GT(pixelsOf(drawn, Tint::Orange), 200);  // sent
}

TEST(TrafficChart, OnlyTheLastFiveMinutesCount) {
    TrafficChart chart;
    chart.resize(600, 150);
    const auto now = TrafficClock::now();
    // A burst six minutes ago no longer sets the scale, and nothing is drawn for it.
    std::vector<RateSample> samples = {{now - 360s, 900u << 20, 900u << 20}};
    chart.setRates(samples, now);
    EXPECT_EQ(chart.scaleTop(), 80u);
    const QImage empty = chart.grab().toImage();
    EXPECT_EQ(pixelsOf(empty, Tint::Blue), 0);
    EXPECT_EQ(pixelsOf(empty, Tint::Orange), 0);
}

}  // namespace
}  // namespace vorna
