// Figures whose ends or centre lie far outside the picture, anywhere in the
// single range, against the same figure with its ends moved to just beyond
// the picture's edge: the pictures must be identical, pixel for pixel.
// The lines run through pixel centres with directions that put no pixel on
// a tie, so that both figures are decided by the same exact geometry.
#include "pixels.h"
#include <rt/rt.h>
#include "sheetfixture.h"

#include <cfloat>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace rt;

namespace {

constexpr QRgb white = 0xFFFFFFFF;

// Far away as singles go: just beyond where an end counts as far, around
// 1e17, and near the top of the range (times 14 still a single).
const std::vector<float> farAway = {std::ldexp(1.f, 31), std::ldexp(1.f, 56), std::ldexp(1.f, 100),
                                    std::ldexp(1.f, 124)};

// Where user (0, 0) lies: one unit is one pixel, and (0, 0) falls on the
// centre of pixel (ox, oy).
struct Origin {
    int ox, oy;
    void apply(Surface& s) const { s.Scale({-ox - 0.5f, -oy - 0.5f}, {199.5f - ox, 199.5f - oy}); }
};
const std::vector<Origin> origins = {{100, 100}, {37, 160}, {181, 12}};

using Drawing = std::function<void(Surface&)>;

class FarFigureTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        form<Sheet>().Show();
    }
    PictureBox& pic() { return form<Sheet>().pic; }

    QImage drawn(const Origin& o, int width, const Drawing& draw)
    {
        pic().Cls();
        o.apply(pic());
        pic().setDrawWidth(width);
        pic().setFillStyle(FillStyle::Transparent);
        draw(pic());
        return rt::testing::picture(pic()).copy();
    }
    static int inked(const QImage& img)
    {
        return img.width() * img.height() - rt::testing::countPixels(img, white);
    }
    // The far figure and its near twin give one picture; `inkedToo` says
    // whether that picture holds anything.
    void expectSame(const Origin& o, int width, const Drawing& far, const Drawing& near, bool inkedToo = true)
    {
        const QImage reference = drawn(o, width, near);
        const QImage picture = drawn(o, width, far);
        EXPECT_EQ(inked(reference) > 0, inkedToo) << "the reference is not what the case means";
        if (picture != reference) {
            int differ = 0;
            for (int y = 0; y < 200; ++y)
                for (int x = 0; x < 200; ++x)
                    differ += picture.pixel(x, y) != reference.pixel(x, y);
            ADD_FAILURE() << differ << " pixels differ (far " << inked(picture) << " inked, reference "
                          << inked(reference) << ")";
        }
    }
};

} // namespace

TEST_F(FarFigureTest, LinesThroughThePictureAreTheSegmentBetweenItsEdges)
{
    // Directions whose longer component is odd: no pixel centre lies half
    // way between two rows or columns, nor at a wide line's edge.
    const std::vector<std::pair<int, int>> directions = {{1, 0}, {0, 1}, {1, 1}, {1, -1}, {3, 1},
                                                         {1, -3}, {5, 3}, {-3, 5}, {7, 2}};
    for (const Origin& o : origins)
        for (auto [p, q] : directions)
            for (int width : {1, 4, 5}) {
                const float m = std::ceil(260.f / std::max(std::abs(p), std::abs(q)));
                const Point edge0(-m * p, -m * q), edge1(m * p, m * q);
                for (float k : farAway) {
                    SCOPED_TRACE("origin " + std::to_string(o.ox) + "," + std::to_string(o.oy) + " direction " +
                                 std::to_string(p) + "," + std::to_string(q) + " width " + std::to_string(width) +
                                 " far " + std::to_string(k));
                    const Point far0(-k * p, -k * q), far1(k * p, k * q), farther(2 * k * p, 2 * k * q);
                    const Drawing near = [&](Surface& s) { s.Line(edge0, edge1, Red); };
                    expectSame(o, width, [&](Surface& s) { s.Line(far0, far1, Red); }, near);
                    expectSame(o, width, [&](Surface& s) { s.Line(far1, far0, Red); }, near);
                    expectSame(o, width, [&](Surface& s) { s.Line(far0, farther, Red); }, near);
                    expectSame(o, width, [&](Surface& s) { s.Line(edge0, far1, Red); }, near);
                    expectSame(o, width, [&](Surface& s) { s.Line(far0, edge1, Red); }, near);
                    // Ending inside the picture: the near end keeps its pixel and its round cap.
                    expectSame(o, width, [&](Surface& s) { s.Line(far0, {3.f * p, 3.f * q}, Red); },
                               [&](Surface& s) { s.Line(edge0, {3.f * p, 3.f * q}, Red); });
                    // Both ends far on one side: nothing shows.
                    expectSame(o, width, [&](Surface& s) { s.Line(far1, farther, Red); }, [](Surface&) {}, false);
                }
            }
}

TEST_F(FarFigureTest, TheEditorsDiagonalIsFivePixelsAcross)
{
    // As the editor draws: y upwards, and a unit no whole number of pixels.
    // The far diagonal is the line through the picture's corners;
    // (0.125, 0.125) and (75.875, 75.875) fall in the corner pixels, on that
    // line.
    for (float k : {1e17f, 1e30f, FLT_MAX / 2}) {
        SCOPED_TRACE(k);
        auto draw = [&](Point a, Point b) {
            return [=](Surface& s) {
                s.Scale({0, 76}, {76, 0});
                s.Line(a, b, Red);
            };
        };
        const Drawing near = draw({0.125f, 0.125f}, {75.875f, 75.875f});
        expectSame({0, 0}, 5, draw({-k, -k}, {k, k}), near);
        expectSame({0, 0}, 5, draw({k, k}, {-k / 3, -k / 3}), near);
    }
}

TEST_F(FarFigureTest, BoxesWithFarCornersAreTheirVisibleBands)
{
    for (const Origin& o : origins)
        for (int width : {1, 5})
            for (float k : farAway) {
                SCOPED_TRACE("origin " + std::to_string(o.ox) + " width " + std::to_string(width) + " far " +
                             std::to_string(k));
                const float e = 250; // beyond every edge of the picture from any origin
                for (LineShape shape : {LineShape::Box, LineShape::BoxFilled}) {
                    auto box = [shape](Point a, Point b) { return [=](Surface& s) { s.Line(a, b, Blue, shape); }; };
                    expectSame(o, width, box({-k, -k}, {10, 20}), box({-e, -e}, {10, 20}));
                    expectSame(o, width, box({k, -k}, {-10, 20}), box({e, -e}, {-10, 20}));
                    expectSame(o, width, box({-k, 30}, {k, -40}), box({-e, 30}, {e, -40}));
                    expectSame(o, width, box({15, -k}, {-25, k}), box({15, -e}, {-25, e}));
                    expectSame(o, width, box({-k, -k}, {k, k}), box({-e, -e}, {e, e}), shape == LineShape::BoxFilled);
                }
            }
}

TEST_F(FarFigureTest, CircleWithAFarCentreIsABandWhereItPassesThePicture)
{
    // A circle of radius k around a centre k away: within the picture its
    // outline is the straight band along x = 0 (or y = 0), its inside all
    // beyond that band, to well under a millionth of a pixel.
    for (const Origin& o : origins)
        for (int width : {1, 4, 5})
            for (float k : farAway) {
                SCOPED_TRACE("origin " + std::to_string(o.ox) + " width " + std::to_string(width) + " far " +
                             std::to_string(k));
                const float e = 250;
                // The inside begins this many pixels from the band's middle pixel.
                const float before = float((width + 1) / 2), after = float(width / 2 + 1);
                struct Side {
                    Point centre, a, b;      // the far centre; the band's ends
                    Point insideA, insideB;  // the corners of what lies inside
                };
                const std::vector<Side> sides = {
                    {{-k, 0}, {0, -e}, {0, e}, {-e, -e}, {-before, e}},
                    {{k, 0}, {0, -e}, {0, e}, {after, -e}, {e, e}},
                    {{0, -k}, {-e, 0}, {e, 0}, {-e, -e}, {e, -before}},
                    {{0, k}, {-e, 0}, {e, 0}, {-e, after}, {e, e}},
                };
                for (const Side& side : sides) {
                    expectSame(o, width, [&](Surface& s) { s.Circle(side.centre, k, Red); },
                               [&](Surface& s) { s.Line(side.a, side.b, Red); });
                    expectSame(o, width,
                               [&](Surface& s) {
                                   s.setFillStyle(FillStyle::Solid);
                                   s.setFillColor(Blue);
                                   s.Circle(side.centre, k, Red);
                               },
                               [&](Surface& s) {
                                   s.setDrawWidth(1); // a filled box of width 1 has no band around it
                                   s.Line(side.insideA, side.insideB, Blue, BoxFilled);
                                   s.setDrawWidth(width);
                                   s.Line(side.a, side.b, Red);
                               });
                    // Half as large, it stops far short of the picture; twice
                    // as large, the picture lies deep inside it.
                    expectSame(o, width, [&](Surface& s) { s.Circle(side.centre, k / 2, Red); }, [](Surface&) {},
                               false);
                    expectSame(o, width, [&](Surface& s) { s.Circle(side.centre, 2 * k, Red); }, [](Surface&) {},
                               false);
                    expectSame(o, width,
                               [&](Surface& s) {
                                   s.setFillStyle(FillStyle::Solid);
                                   s.setFillColor(Blue);
                                   s.Circle(side.centre, 2 * k, Red);
                               },
                               [&](Surface& s) { s.Line({-e, -e}, {e, e}, Blue, BoxFilled); });
                }
            }
}

TEST_F(FarFigureTest, CircleFromAFarCentreThroughTheOriginCrossesAtItsSlope)
{
    // Centred at (±3k, ±4k) or (±4k, ±3k) with radius 5k, the outline
    // passes through (0, 0) exactly; within the picture it is the band
    // across it at that slope, the inside beyond it. The expected picture
    // comes from the signed distance of each pixel's centre from that line,
    // which is never within a tenth of a pixel of a band's edge.
    const Origin o{100, 100};
    for (int width : {4, 5})
        for (float k : farAway)
            for (auto [p, q] : std::vector<std::pair<int, int>>{{3, 4}, {4, 3}, {-3, 4}, {4, -3}, {-4, -3}}) {
                SCOPED_TRACE("width " + std::to_string(width) + " far " + std::to_string(k) + " centre " +
                             std::to_string(p) + "," + std::to_string(q));
                const QImage img = drawn(o, width, [&](Surface& s) {
                    s.setFillStyle(FillStyle::Solid);
                    s.setFillColor(Blue);
                    s.Circle({p * k, q * k}, 5 * k, Red);
                });
                // Where the band's middle passes: on the origin's pixel, at
                // the centre of a figure that many pixels wide.
                const double ax = o.ox + (width % 2 ? 0.5 : 1.0), ay = o.oy + (width % 2 ? 0.5 : 1.0);
                int wrong = 0;
                for (int y = 0; y < 200; ++y)
                    for (int x = 0; x < 200; ++x) {
                        const double outwards = -((x + 0.5 - ax) * p + (y + 0.5 - ay) * q) / 5;
                        const QRgb want = std::fabs(outwards) <= width / 2.0 ? 0xFFFF0000u
                                          : outwards < 0                   ? 0xFF0000FFu
                                                                           : white;
                        wrong += (img.pixel(x, y) | 0xFF000000u) != want;
                    }
                EXPECT_EQ(wrong, 0);
            }
}
