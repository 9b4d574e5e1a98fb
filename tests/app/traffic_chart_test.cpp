#include "app/windows/traffic_chart.h"

#include <gtest/gtest.h>

#include <QImage>

namespace vorna {
namespace {

using namespace std::chrono_literals;

// Pixels close to the colour, a line's anti-aliased edge aside.
int pixelsOf(const QImage& image, QColor colour) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (std::abs(pixel.red() - colour.red()) < 12 &&
                std::abs(pixel.green() - colour.green()) < 12 &&
                std::abs(pixel.blue() - colour.blue()) < 12)
                ++count;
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
    EXPECT_GT(pixelsOf(drawn, QColor(59, 130, 196)), 100);  // received
    EXPECT_GT(pixelsOf(drawn, QColor(224, 123, 57)), 100);  // sent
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
    EXPECT_EQ(pixelsOf(empty, QColor(59, 130, 196)), 0);
    EXPECT_EQ(pixelsOf(empty, QColor(224, 123, 57)), 0);
}

}  // namespace
}  // namespace vorna
