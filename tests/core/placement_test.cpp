// Where a window opens on a screen's free area: kept inside, moved in from
// a place that sticks out, at the area's top left when it is larger; at
// whole and at fractional scale factors, where the program's pixels do not
// fall on the screen's pixels one for one.
#include "placement.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace rt;

namespace {

struct Case {
    const char* what;
    ScreenBox frame; // in program pixels
    Screen screen;
    ScreenPlace place;
};

constexpr Screen plain{{0, 0, 1024, 768}};
constexpr Screen projector{{0, 0, 1024, 768}, 0, 0, 2};       // QT_SCALE_FACTOR=2
constexpr Screen small{{0, 0, 800, 600}, 0, 0, 1.5};          // QT_SCALE_FACTOR=1.5
constexpr Screen panelled{{1280, 31, 800, 569}, 1280, 0, 1.5}; // right of another, a panel along its top
constexpr Screen second{{1024, 0, 1280, 1024}, 1024, 0, 2};   // right of a 1024-pixel screen

const Case cases[] = {
    {"inside: kept", {100, 50, 300, 200}, plain, {100, 50}},
    {"touching the right and bottom edges: kept", {724, 568, 300, 200}, plain, {724, 568}},
    {"off the right edge: moved left by the overhang", {800, 50, 300, 200}, plain, {724, 50}},
    {"off the bottom edge: moved up", {100, 600, 300, 200}, plain, {100, 568}},
    {"off the left and top edges: moved right and down", {-40, -10, 300, 200}, plain, {0, 0}},
    {"exactly as wide as the area: at its left edge", {90, 10, 1024, 200}, plain, {0, 10}},
    {"wider than the area: at its top left", {90, 10, 1025, 200}, plain, {0, 0}},
    {"taller than the area: at its top left", {90, 10, 300, 769}, plain, {0, 0}},
    {"the orrery's stored place at ratio 2", {280, 182, 392, 317}, projector, {120, 67}},
    {"inside at ratio 2: kept", {100, 50, 300, 150}, projector, {100, 50}},
    {"larger than the screen at ratio 2: at its top left", {60, 23, 669, 547}, projector, {0, 0}},
    {"the orrery at ratio 1.5: its rounded-up height stays on", {280, 182, 392, 317}, small, {141, 82}},
    {"the easel at ratio 1.5", {194, 160, 425, 307}, small, {108, 92}},
    {"under a panel at ratio 1.5: below it, by whole program pixels", {1300, 0, 400, 100}, panelled, {1300, 21}},
    {"on the screen to the left: moved onto this one", {100, 100, 400, 300}, panelled, {1280, 100}},
    {"larger than an offset area: at its top left", {1300, 40, 400, 400}, panelled, {1280, 21}},
    {"inside a second screen: kept", {1100, 10, 300, 200}, second, {1100, 10}},
    {"off a second screen's right edge: moved in", {1500, 10, 300, 200}, second, {1364, 10}},
};

int onScreen(int at, int origin, double ratio) { return origin + int(std::floor((at - origin) * ratio + 0.5)); }

TEST(PlacementTest, OpensWhollyInsideTheFreeArea)
{
    for (const Case& c : cases) {
        const ScreenPlace p = placeWithin(c.frame, c.screen);
        EXPECT_EQ(p, c.place) << c.what << ": (" << p.left << ", " << p.top << ")";
        // Where the frame then lies in the screen's own pixels.
        const Screen& s = c.screen;
        const int left = onScreen(p.left, s.originX, s.ratio), top = onScreen(p.top, s.originY, s.ratio);
        const int width = int(std::floor(c.frame.width * s.ratio + 0.5));
        const int height = int(std::floor(c.frame.height * s.ratio + 0.5));
        const ScreenBox a = s.freeArea;
        EXPECT_EQ(fitsWithin(c.frame, s), width <= a.width && height <= a.height) << c.what;
        if (width > a.width || height > a.height) {
            // At the top left, as near as whole program pixels come.
            EXPECT_TRUE(left >= a.left && left - a.left < s.ratio) << c.what;
            EXPECT_TRUE(top >= a.top && top - a.top < s.ratio) << c.what;
        } else {
            EXPECT_GE(left, a.left) << c.what;
            EXPECT_GE(top, a.top) << c.what;
            EXPECT_LE(left + width, a.left + a.width) << c.what;
            EXPECT_LE(top + height, a.top + a.height) << c.what;
        }
    }
}

} // namespace
