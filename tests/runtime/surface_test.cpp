// Drawing on a surface, read back pixel by pixel: boxes, points, circles,
// scales, extreme geometry, and what a failing handler leaves behind.
#include "pixels.h"
#include "sheetfixture.h"

#include <cfloat>
#include <cmath>
#include <functional>
#include <string>
#include <utility>

using namespace rt;
using rt::testing::pixel;
using rt::testing::rgb;

namespace {

constexpr QRgb white = 0xFFFFFFFF, red = 0xFFFF0000, blue = 0xFF0000FF, black = 0xFF000000;

class SurfaceTest : public PixelSheetTest {
protected:
    int count(QRgb c) { return rt::testing::countPixels(rt::testing::picture(pic()), c); }
};

} // namespace

TEST_F(SurfaceTest, InnerAreaExcludesTheFrame)
{
    EXPECT_EQ(rt::testing::picture(pic()).size(), QSize(200, 200));
    EXPECT_EQ(count(white), 200 * 200);
}

TEST_F(SurfaceTest, BoxIsItsOutlineWithCornersInEitherOrder)
{
    for (auto [a, b] : {std::pair{Point(20, 30), Point(120, 80)}, {Point(120, 80), Point(20, 30)},
                        {Point(20, 80), Point(120, 30)}}) {
        pic().Cls();
        pic().Line(a, b, Red, Box);
        for (auto [x, y] : {std::pair{20, 30}, {120, 30}, {20, 80}, {120, 80}, {70, 30}, {20, 55}, {120, 55}})
            EXPECT_EQ(pixel(pic(), x, y), red) << x << "," << y;
        EXPECT_EQ(pixel(pic(), 70, 55), white);
        EXPECT_EQ(pixel(pic(), 19, 30), white);
        EXPECT_EQ(pixel(pic(), 121, 80), white);
        EXPECT_EQ(count(red), 2 * 101 + 2 * 49);
    }
}

TEST_F(SurfaceTest, FilledBoxCoversBothCornersAndEverythingBetween)
{
    pic().Line({120, 80}, {20, 30}, Blue, BoxFilled);
    EXPECT_EQ(count(blue), 101 * 51);
    EXPECT_EQ(pixel(pic(), 20, 30), blue);
    EXPECT_EQ(pixel(pic(), 120, 80), blue);
    EXPECT_EQ(pixel(pic(), 121, 80), white);
}

TEST_F(SurfaceTest, WidePointIsARoundDot)
{
    pic().setDrawWidth(5);
    pic().PSet({100, 100}, Red);
    for (int d = -2; d <= 2; ++d) {
        EXPECT_EQ(pixel(pic(), 100 + d, 100), red);
        EXPECT_EQ(pixel(pic(), 100, 100 + d), red);
    }
    EXPECT_EQ(pixel(pic(), 98, 98), white); // the corners of the 5 × 5 square stay out
    EXPECT_EQ(pixel(pic(), 97, 100), white);
    EXPECT_EQ(count(red), 21);
}

TEST_F(SurfaceTest, WideLineHasRoundEnds)
{
    pic().setDrawWidth(5);
    pic().Line({50, 100}, {150, 100}, Red);
    EXPECT_EQ(pixel(pic(), 100, 98), red);
    EXPECT_EQ(pixel(pic(), 100, 102), red);
    EXPECT_EQ(pixel(pic(), 100, 103), white);
    EXPECT_EQ(pixel(pic(), 48, 100), red);  // the cap reaches 2 px beyond the end
    EXPECT_EQ(pixel(pic(), 48, 98), white); // but is round
    EXPECT_EQ(pixel(pic(), 47, 100), white);
}

TEST_F(SurfaceTest, CircleStaysRoundUnderAnAnisotropicScaleWithItsRadiusInXUnits)
{
    pic().Scale({0, 0}, {20, 10}); // an x unit is 10 px, a y unit 20 px
    pic().Circle({10, 5}, 5, Red); // centre pixel (100, 100), radius 50 px both ways
    for (auto [x, y] : {std::pair{150, 100}, {50, 100}, {100, 150}, {100, 50}})
        EXPECT_EQ(pixel(pic(), x, y), red) << x << "," << y;
    for (auto [x, y] : {std::pair{100, 100}, {152, 100}, {100, 152}, {100, 47}, {140, 140}})
        EXPECT_EQ(pixel(pic(), x, y), white) << x << "," << y;
    // Symmetric about its centre pixel, across and down.
    const QImage& img = rt::testing::picture(pic());
    for (int y = 40; y <= 160; ++y)
        for (int x = 40; x <= 160; ++x) {
            ASSERT_EQ(img.pixel(x, y), img.pixel(200 - x, y)) << x << "," << y;
            ASSERT_EQ(img.pixel(x, y), img.pixel(x, 200 - y)) << x << "," << y;
            ASSERT_EQ(img.pixel(x, y), img.pixel(y, x)) << x << "," << y; // as round down as across
        }
}

TEST_F(SurfaceTest, FilledCircleFillsInsideWithFillColorAndOutlinesInItsColour)
{
    pic().setFillStyle(FillStyle::Solid);
    pic().setFillColor(Blue);
    pic().Circle({100, 100}, 30, Red);
    EXPECT_EQ(pixel(pic(), 100, 100), blue);
    EXPECT_EQ(pixel(pic(), 120, 100), blue);
    EXPECT_EQ(pixel(pic(), 130, 100), red);
    EXPECT_EQ(pixel(pic(), 100, 70), red);
    EXPECT_EQ(pixel(pic(), 132, 100), white);
    EXPECT_NEAR(count(blue) + count(red), M_PI * 30.5 * 30.5, 60);
}

TEST_F(SurfaceTest, FilledCircleDrawnAgainChangesNothingAndSaysSo)
{
    // Pixels exactly on the inside's edge belong to the outline alone: the
    // inside never paints them first, so a second circle reports nothing.
    pic().setFillStyle(FillStyle::Solid);
    pic().setFillColor(Blue);
    // Radius 5.5 puts pixel centres 5 from the centre, on that edge; the
    // far one, a unit of -2^-118 across, touches the left edge where pixel
    // centres lie on it.
    struct Case {
        Point scale, centre;
        float radius;
    };
    for (const Case& c : {Case{{200, 200}, {100, 100}, 5.5f}, Case{{200, 200}, {100, 100}, 30.f},
                          Case{{-0x1.08p-118f, -620}, {-620, -620}, -620}}) {
        SCOPED_TRACE(c.radius);
        pic().Cls();
        pic().Scale({0, 0}, c.scale);
        pic().Circle(c.centre, c.radius, Red);
        EXPECT_FALSE(rt::testing::lastChange(pic()).empty());
        pic().Circle(c.centre, c.radius, Red);
        EXPECT_TRUE(rt::testing::lastChange(pic()).empty());
    }
}

TEST_F(SurfaceTest, TransparentCircleLeavesItsInsideAlone)
{
    pic().Line({0, 0}, {199, 199}, Blue, BoxFilled);
    pic().Circle({100, 100}, 30, Red);
    EXPECT_EQ(pixel(pic(), 100, 100), blue);
}

// A fresh surface: nothing has called Scale on it yet.
using FreshSurfaceTest = SheetTest;

TEST_F(FreshSurfaceTest, DesignScaleMapsUntilScaleIsCalled)
{
    // Before any Scale a fresh surface uses its design scale, here the
    // default twips: 15 twips to the pixel.
    ASSERT_TRUE(rt::testing::calls(pic()).empty()) << "no Scale yet";
    EXPECT_TRUE(pic().scale().twips);
    pic().PSet({750, 1500}, Red);
    EXPECT_EQ(pixel(pic(), 50, 100), red);
    pic().setDesignScale(0, 0, 2, 1); // 100 px per x unit, 200 px per y unit
    pic().PSet({0.5, 0.25}, Red);
    EXPECT_EQ(pixel(pic(), 50, 50), red);
    pic().Scale({0, 100}, {100, 0}); // y upwards
    pic().PSet({0, 0}, Blue);
    EXPECT_EQ(pixel(pic(), 0, 199), white); // (0, 0) is the bottom edge: row 200, just outside
    pic().PSet({0, 0.5}, Blue);
    EXPECT_EQ(pixel(pic(), 0, 199), blue);
}

TEST_F(SurfaceTest, CurrentPositionFollowsPointsAndLines)
{
    pic().PSet({10, 20});
    EXPECT_EQ(pic().currentPosition().x, 10);
    pic().Line({1, 2}, {30, 40});
    EXPECT_EQ(pic().currentPosition().x, 30);
    EXPECT_EQ(pic().currentPosition().y, 40);
}

TEST_F(SurfaceTest, PrintWritesTextTopLeftAtTheCurrentPosition)
{
    pic().setForeColor(Red);
    pic().PSet({50, 60}, White);
    pic().Print(Variant(int16_t(-10)));
    const rt::testing::Ink text = rt::testing::inkOf(rt::testing::picture(pic()), red);
    ASSERT_GT(text.count, 0);
    const int minX = text.bounds.left(), minY = text.bounds.top();
    EXPECT_GE(minX, 50);
    EXPECT_LE(minX, 53);
    EXPECT_GE(minY, 60);
    EXPECT_LE(minY, 66);
    EXPECT_EQ(rt::testing::calls(pic()).back().text, "-10");
}

TEST_F(SurfaceTest, ExtremeGeometryNeitherCrashesNorHangs)
{
    const float big = FLT_MAX, tiny = FLT_MIN;
    pic().setDrawWidth(5);
    for (Point p : {Point(big, big), Point(-big, big), Point(big, -big), Point(0, big), Point(tiny, -tiny)}) {
        pic().Line({100, 100}, p, Red);
        pic().Line({-big, -big}, p, Red, Box);
        pic().Line({-big, 100}, p, Red, BoxFilled);
        pic().Circle(p, big, Red);
        pic().Circle(p, -big, Red);
        pic().Circle(p, 0, Red);
        pic().PSet(p, Red);
    }
    // The filled boxes out to the far corners are clipped, not dropped:
    // between them they cover the picture.
    EXPECT_EQ(count(red), 200 * 200);
    pic().Scale({0, 0}, {tiny, tiny}); // every unit is astronomically many pixels
    pic().Circle({1, 1}, 1, Red);
    pic().Line({-1, -1}, {1, 1}, Red);
    pic().Scale({-big, big}, {big, -big});
    pic().setFillStyle(FillStyle::Solid);
    pic().Circle({0, 0}, big, Red);
    // The largest circle there is, in a system as large: 100 pixels round
    // the centre, filled with FillColor inside its 5-pixel outline.
    EXPECT_EQ(pic().FillColor(), Black);
    EXPECT_EQ(pixel(pic(), 100, 100), black);
    EXPECT_NEAR(count(black), M_PI * 97.5 * 97.5, 2 * M_PI * 97.5);
}

TEST_F(SurfaceTest, HugeCircleAroundThePictureFillsItAndShowsNoOutline)
{
    pic().setFillStyle(FillStyle::Solid);
    pic().setFillColor(Blue);
    pic().Circle({100, 100}, 1e30f, Red);
    EXPECT_EQ(count(blue), 200 * 200);
}

TEST_F(SurfaceTest, ScaleWithoutWidthIsAnInvalidArgument)
{
    try {
        pic().Scale({5, 0}, {5, 10});
        FAIL() << "no error";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.number(), 5);
    }
}

TEST_F(SurfaceTest, FailingHandlerIsReportedDrawsNothingAndTheProgramGoesOn)
{
    pic().Line({0, 0}, {50, 50}, Blue);
    sheet().button("fail").click();
    ASSERT_EQ(desktop.errors.size(), 1u);
    EXPECT_EQ(desktop.errors[0].number(), 13);
    EXPECT_EQ(desktop.errors[0].description(), "Несоответствие типов");
    EXPECT_FALSE(programEnded());
    EXPECT_TRUE(sheet().isVisible());
    EXPECT_EQ(count(red), 0);
    EXPECT_EQ(pixel(pic(), 25, 25), blue); // the picture stays
    const std::string text = errorReportText(desktop.errors[0]);
    EXPECT_NE(text.find("13"), std::string::npos);
    EXPECT_NE(text.find("12abc"), std::string::npos);
}

TEST_F(SurfaceTest, HidingLosesTheDrawingUnlessTheSurfaceKeepsIt)
{
    pic().Line({0, 0}, {199, 199}, Blue, BoxFilled);
    sheet().Hide();
    sheet().Show();
    EXPECT_EQ(count(white), 200 * 200);
}

// Pixels written past the rasteriser (text, an emptied picture, one lost
// on hiding) are unknown to what it remembers of its figures: a figure
// drawn again exactly as before covers them all the same.
TEST_F(SurfaceTest, AFigureDrawnAgainCoversWhatWasWrittenPastTheRasteriser)
{
    const std::pair<const char*, std::function<void()>> writes[] = {
        {"Print", [this] { pic().Print(Variant(std::string("WWWWWWWW"))); }},
        {"Cls", [this] { pic().Cls(); }},
        {"hiding", [this] { sheet().Hide(), sheet().Show(); }},
    };
    for (const auto& [name, write] : writes) {
        pic().Cls();
        pic().setForeColor(Red);
        pic().Line({20, 30}, {120, 80}, Blue, BoxFilled);
        pic().Line({20, 40}, {20, 40}, Blue); // the current position, in the box
        write();
        ASSERT_NE(count(blue), 101 * 51) << name << " wrote over the box";
        pic().Line({20, 30}, {120, 80}, Blue, BoxFilled);
        int inBox = 0;
        for (int y = 30; y <= 80; ++y)
            for (int x = 20; x <= 120; ++x)
                inBox += pixel(pic(), x, y) == blue;
        EXPECT_EQ(inBox, 101 * 51) << "after " << name;
    }
}

TEST_F(SurfaceTest, SystemColoursComeFromTheDesktopPalette)
{
    pic().PSet({10, 10}, DesktopColor::ToolTip);
    EXPECT_EQ(pixel(pic(), 10, 10), pic().canvas().palette().color(QPalette::ToolTipBase).rgb() | 0xFF000000u);
    EXPECT_EQ(rgb(Color{0x0000FF}), red);
}
