// Where the main window and the control window go on screens of every size, with and without
// panels.
#include "app/windows/window_placement.h"

#include <gtest/gtest.h>

namespace vorna {
namespace {

const QSize kMain(280, 320);

TEST(MainWindowPlace, NearTheBottomRightCornerOfTheFreeAreaAndInsideIt) {
    const struct {
        const char* screen;
        QRect available;
        QPoint place;
    } cases[] = {
        // Twice its height from the bottom: the lower edge 320 px above the free area's.
        {"1920 x 1080, no panel", {0, 0, 1920, 1080}, {1640, 440}},
        {"a 40 px panel at the bottom", {0, 0, 1920, 1040}, {1640, 400}},
        {"a 32 px panel at the top", {0, 32, 1920, 1048}, {1640, 440}},
        {"a 48 px dock on the right", {0, 0, 1872, 1080}, {1592, 440}},
        // 600 - 640 would be above the screen, with the id entry out of sight.
        {"800 x 600", {0, 0, 800, 600}, {520, 0}},
        {"800 x 600 with a top panel", {0, 27, 800, 573}, {520, 27}},
        {"a second screen left of the first", {-1280, 0, 1280, 1024}, {-280, 384}},
        {"smaller than the window", {0, 0, 200, 300}, {0, 0}},
    };
    for (const auto& c : cases) {
        const QPoint place = mainWindowPlace(c.available, kMain);
        EXPECT_EQ(place, c.place) << c.screen;
        if (c.available.width() >= kMain.width() && c.available.height() >= kMain.height()) {
            EXPECT_TRUE(c.available.contains(QRect(place, kMain))) << c.screen;
        }
    }
}

TEST(BesideMainWindowPlace, LeftOfTheMainWindowWhereThereIsRoomAndAlwaysOnTheScreen) {
    const QRect screen(0, 0, 1920, 1040);
    const QSize connected(220, 300);  // the connected view, as large as its content
    const QSize saved(190, 90);
    const struct {
        const char* name;
        QRect main;
        QSize size;
        int leftOfMain;
        QPoint place;
    } cases[] = {
        {"connected view, main window in its corner",
         {1640, 400, 280, 320},
         connected,
         295,
         {1345, 400}},
        {"saved view", {1640, 400, 280, 320}, saved, 220, {1420, 400}},
        // The user moved the main window to the left edge: the right side, same gap.
        {"main window at the left edge", {0, 400, 280, 320}, connected, 295, {355, 400}},
        {"saved view, main window at the left edge", {100, 400, 280, 320}, saved, 220, {410, 400}},
        // Near the bottom: the control window is taller than what is left below its top.
        {"main window low on the screen", {1640, 900, 280, 320}, connected, 295, {1345, 740}},
    };
    for (const auto& c : cases) {
        const QPoint place = besideMainWindowPlace(c.main, c.size, c.leftOfMain, screen);
        EXPECT_EQ(place, c.place) << c.name;
        EXPECT_TRUE(screen.contains(QRect(place, c.size))) << c.name;
        EXPECT_FALSE(QRect(place, c.size).intersects(c.main)) << c.name;
    }
}

}  // namespace
}  // namespace vorna
