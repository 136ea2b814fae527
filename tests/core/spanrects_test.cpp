// The rasteriser's spans as the filled rectangles a push sends to an X
// window, one table of cases: a span moved into the window and cut to the
// clip, rows and neighbours merging, colours in blocks and interleaved, the
// colour limit, X's 16-bit edge and no spans at all. Each case runs on a
// fresh SpanRects and on one kept warm by every case before it, as a push
// keeps it.
#include "spanrects.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

using rt::ColourRects;
using rt::PixelRect;
using rt::PixelSpan;
using rt::SpanRect;
using rt::SpanRects;

namespace rt {
void PrintTo(const SpanRect& r, std::ostream* os)
{
    *os << "{" << r.x << ", " << r.y << ", " << r.width << " x " << r.height << "}";
}
} // namespace rt

namespace {

constexpr uint32_t red = 0xFFFF0000, blue = 0xFF0000FF, green = 0xFF00FF00;
constexpr PixelRect wide{0, 0, 1000, 1000};

// One fill: a colour and its rectangles.
using Fill = std::pair<uint32_t, std::vector<SpanRect>>;

struct Case {
    std::string what;
    std::vector<PixelSpan> spans;
    int dx = 0, dy = 0;
    PixelRect clip = wide;
    bool asRects = true;      // false: too many colours
    std::vector<Fill> fills;  // when asRects
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }

// Spans of n colours, one a row, 0xFF000001, 0xFF000002, ...
std::vector<PixelSpan> oneSpanEach(int n)
{
    std::vector<PixelSpan> spans;
    for (int k = 0; k < n; ++k)
        spans.push_back({k, 0, 9, 0xFF000001u + uint32_t(k)});
    return spans;
}
std::vector<Fill> oneRectEach(int n)
{
    std::vector<Fill> fills;
    for (int k = 0; k < n; ++k)
        fills.push_back({0xFF000001u + uint32_t(k), {{0, int16_t(k), 10, 1}}});
    return fills;
}
std::vector<PixelSpan> with(std::vector<PixelSpan> spans, const std::vector<PixelSpan>& more)
{
    spans.insert(spans.end(), more.begin(), more.end());
    return spans;
}

std::vector<Fill> fillsOf(const SpanRects& out)
{
    std::vector<Fill> fills;
    for (const ColourRects& f : out.fills())
        fills.push_back({f.colour, std::vector<SpanRect>(out.rectsOf(f), out.rectsOf(f) + f.count)});
    return fills;
}

class SpanRectsTable : public ::testing::TestWithParam<Case> {};

TEST_P(SpanRectsTable, FillsWhatTheSpansCoverInTheirColours)
{
    const Case& c = GetParam();
    static SpanRects warm; // kept from the cases before
    SpanRects fresh;
    for (SpanRects* out : {&fresh, &warm}) {
        SCOPED_TRACE(out == &warm ? "kept warm" : "fresh");
        ASSERT_EQ(rt::coalesceSpans(c.spans, c.dx, c.dy, c.clip, *out), c.asRects);
        if (!c.asRects)
            continue;
        EXPECT_EQ(fillsOf(*out), c.fills);
        // The fills take the rectangles in order, each once.
        size_t next = 0;
        for (const ColourRects& f : out->fills()) {
            EXPECT_EQ(f.first, next);
            next += f.count;
        }
        EXPECT_EQ(next, out->rects().size());
    }
}

INSTANTIATE_TEST_SUITE_P(SpanRects, SpanRectsTable, ::testing::Values(
    Case{"no spans: no fill", {}, 0, 0, wide, true, {}},
    Case{"one span", {{3, 2, 5, red}}, 0, 0, wide, true, {{red, {{2, 3, 4, 1}}}}},
    Case{"one pixel", {{0, 0, 0, red}}, 0, 0, wide, true, {{red, {{0, 0, 1, 1}}}}},
    Case{"moved into the window and cut to the clip", {{3, -5, 20, red}}, 10, 1, {0, 0, 19, 9}, true,
         {{red, {{5, 4, 15, 1}}}}},
    Case{"rows outside the clip: none", {{3, 0, 9, red}, {12, 0, 9, red}}, 0, 0, {0, 4, 99, 11}, true, {}},
    Case{"columns outside the clip: none", {{5, 0, 9, red}}, 0, 0, {10, 0, 99, 99}, true, {}},
    Case{"an empty clip: none", {{0, 0, 9, red}}, 0, 0, {5, 5, 4, 4}, true, {}},
    Case{"rows of one place and length merge into one rectangle",
         {{0, 2, 5, red}, {1, 2, 5, red}, {2, 2, 5, red}, {3, 2, 5, red}}, 0, 0, wide, true,
         {{red, {{2, 0, 4, 4}}}}},
    Case{"a row of another length starts a rectangle", {{0, 2, 5, red}, {1, 2, 6, red}, {2, 2, 6, red}}, 0, 0,
         wide, true, {{red, {{2, 0, 4, 1}, {2, 1, 5, 2}}}}},
    Case{"rows drawn upwards stay apart", {{1, 2, 5, red}, {0, 2, 5, red}}, 0, 0, wide, true,
         {{red, {{2, 1, 4, 1}, {2, 0, 4, 1}}}}},
    Case{"a row further on is no continuation", {{0, 2, 5, red}, {2, 2, 5, red}}, 0, 0, wide, true,
         {{red, {{2, 0, 4, 1}, {2, 2, 4, 1}}}}},
    Case{"neighbours in a row widen it, on the right and on the left",
         {{0, 4, 5, red}, {0, 6, 9, red}, {0, 0, 3, red}}, 0, 0, wide, true, {{red, {{0, 0, 10, 1}}}}},
    Case{"a gap in a row keeps two", {{0, 0, 3, red}, {0, 5, 9, red}}, 0, 0, wide, true,
         {{red, {{0, 0, 4, 1}, {5, 0, 5, 1}}}}},
    Case{"a rectangle grown downwards is widened no more",
         {{0, 2, 5, red}, {1, 2, 5, red}, {1, 6, 9, red}, {2, 6, 9, red}}, 0, 0, wide, true,
         {{red, {{2, 0, 4, 2}, {6, 1, 4, 2}}}}},
    Case{"a widened row then lengthens downwards", {{0, 0, 3, red}, {0, 4, 7, red}, {1, 0, 7, red}}, 0, 0, wide,
         true, {{red, {{0, 0, 8, 2}}}}},
    Case{"colours in blocks: a fill each, as first drawn",
         {{0, 0, 9, blue}, {1, 0, 9, blue}, {5, 0, 4, red}, {6, 0, 4, red}, {9, 0, 0, green}}, 0, 0, wide, true,
         {{blue, {{0, 0, 10, 2}}}, {red, {{0, 5, 5, 2}}}, {green, {{0, 9, 1, 1}}}}},
    Case{"another colour's neighbour in a row or below is never merged into",
         {{0, 0, 4, blue}, {0, 5, 9, red}, {1, 5, 9, green}}, 0, 0, wide, true,
         {{blue, {{0, 0, 5, 1}}}, {red, {{5, 0, 5, 1}}}, {green, {{5, 1, 5, 1}}}}},
    Case{"colours interleaved: a rectangle a span, in drawing order",
         {{0, 0, 9, red}, {0, 3, 5, blue}, {1, 0, 9, red}, {1, 3, 5, blue}}, 0, 0, wide, true,
         {{red, {{0, 0, 10, 1}}}, {blue, {{3, 0, 3, 1}}}, {red, {{0, 1, 10, 1}}}, {blue, {{3, 1, 3, 1}}}}},
    Case{"interleaved, moved and cut: the spans outside the clip go nowhere",
         {{0, 0, 9, red}, {0, 3, 5, blue}, {50, 0, 9, green}, {1, 0, 9, red}}, 1, 2, {0, 0, 8, 20}, true,
         {{red, {{1, 2, 8, 1}}}, {blue, {{4, 2, 3, 1}}}, {red, {{1, 3, 8, 1}}}}},
    Case{"a colour outside the clip interleaves nothing", {{0, 0, 9, red}, {50, 0, 9, blue}, {1, 0, 9, red}}, 0, 0,
         {0, 0, 99, 9}, true, {{red, {{0, 0, 10, 2}}}}},
    Case{"as many colours as the limit", oneSpanEach(int(rt::kSpanColourLimit)), 0, 0, wide, true,
         oneRectEach(int(rt::kSpanColourLimit))},
    Case{"more colours than the limit", oneSpanEach(int(rt::kSpanColourLimit) + 1), 0, 0, wide, false, {}},
    Case{"more colours than the limit, the last one interleaved",
         with(oneSpanEach(int(rt::kSpanColourLimit)), {{0, 20, 29, 0xFF000001u}, {1, 20, 29, 0xFF0000FFu}}), 0,
         0, wide, false, {}},
    Case{"more colours than the limit, but not within the clip", oneSpanEach(int(rt::kSpanColourLimit) + 1), 0, 0,
         {0, 0, 99, int(rt::kSpanColourLimit) - 1}, true, oneRectEach(int(rt::kSpanColourLimit))},
    Case{"at X's last coordinates", {{32766, 32760, 32767, red}, {32767, 32760, 32767, red}}, 0, 0,
         {0, 0, 32767, 32767}, true, {{red, {{32760, 32766, 8, 2}}}}},
    Case{"a clip beyond X's coordinates is cut to them", {{32767, 32760, 32800, red}, {32768, 0, 9, red}}, 0, 0,
         {0, 0, 40000, 40000}, true, {{red, {{32760, 32767, 8, 1}}}}},
    Case{"moved beyond X's coordinates: none", {{0, 0, 9, red}}, 32768, 0, {0, 0, 40000, 40000}, true, {}},
    Case{"a row as wide as X's coordinates reach, and lengthened as far",
         {{0, 0, 32767, red}, {1, 0, 32767, red}}, 0, 0, {0, 0, 32767, 32767}, true,
         {{red, {{0, 0, 32768, 2}}}}},
    Case{"nothing left of or above the window's first pixel", {{-1, -5, 3, red}, {0, -5, 3, red}}, 0, 0,
         {-10, -10, 99, 99}, true, {{red, {{0, 0, 4, 1}}}}}));

// A push that found too many colours leaves nothing behind that the next
// one, on the same SpanRects, would merge into.
TEST(SpanRectsKeptWarm, AfterTooManyColoursTheNextSpansStandAlone)
{
    SpanRects out;
    ASSERT_FALSE(rt::coalesceSpans(oneSpanEach(int(rt::kSpanColourLimit) + 1), 0, 0, wide, out));
    ASSERT_TRUE(rt::coalesceSpans({{0, 10, 19, 0xFF000001u}, {1, 0, 9, 0xFF000001u}}, 0, 0, wide, out));
    EXPECT_EQ(fillsOf(out), (std::vector<Fill>{{0xFF000001u, {{10, 0, 10, 1}, {0, 1, 10, 1}}}}));
}

} // namespace
