// The rasteriser on a bare pixel buffer. Every figure is checked pixel by
// pixel against what its definition covers, tested at each pixel's centre,
// wherever it lies (inside, across each edge and corner, wholly outside)
// and on whatever it is drawn over (paper, or ink that is partly there
// already). Rows of 7, 8, 9 and 16 pixels are scanned both eight pixels at
// a time and one by one. The changed rectangle holds exactly the pixels that
// changed; the noted spans hold every pixel that changed and no pixel
// outside the figure, and replayed in order they repaint what the figures
// drew.
#include "pixelrow.h"
#include "raster.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

using rt::PixelRect;
using rt::PixelSpan;
using rt::Raster;

namespace {

constexpr uint32_t paper = 0xFF203040, ink = 0xFFE0C010;
constexpr uint32_t guardValue = 0xDEADBEEF;

// A raster over the middle of a larger block of pixels: the guard pixels
// round it, and a stride longer than its rows, show any write outside.
class Buffer {
public:
    static constexpr int guard = 9;

    Buffer(int width, int height)
        : width_(width), height_(height), stride_(width + 2 * guard),
          bits_(size_t(stride_) * (height + 2 * guard), guardValue),
          raster_(&bits_[size_t(guard) * stride_ + guard], width, height, stride_)
    {
        paint([](int, int) { return paper; });
    }
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;

    Raster& raster() { return raster_; }
    uint32_t at(int x, int y) const { return bits_[size_t(y + guard) * stride_ + x + guard]; }
    uint32_t& at(int x, int y) { return bits_[size_t(y + guard) * stride_ + x + guard]; }

    template <class F>
    void paint(F colourAt)
    {
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x)
                at(x, y) = colourAt(x, y);
    }
    // The pixels row by row, without the guard.
    std::vector<uint32_t> pixels() const
    {
        std::vector<uint32_t> out;
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x)
                out.push_back(at(x, y));
        return out;
    }
    bool guardIntact() const
    {
        for (int y = -guard; y < height_ + guard; ++y)
            for (int x = -guard; x < width_ + guard; ++x)
                if ((x < 0 || y < 0 || x >= width_ || y >= height_) && at(x, y) != guardValue)
                    return false;
        return true;
    }

private:
    int width_, height_, stride_;
    std::vector<uint32_t> bits_;
    Raster raster_;
};

// ---- the figures and what they cover ------------------------------------

enum class Shape { Disk, Ring, Capsule, Line, Rect, Stroke };

struct Figure {
    const char* what;
    Shape shape;
    double x0, y0, x1, y1; // the centre (disk, ring); or the ends; or opposite corners
    double size;           // the radius, the outer radius, the half width, the band's width
    double inner = 0;      // the ring's inner radius

    bool round() const { return shape == Shape::Disk || shape == Shape::Ring; }
    // The figure moved by whole pixels so that its middle falls in pixel (x, y).
    Figure placedAt(int x, int y) const
    {
        const int dx = x - int(std::floor(round() ? x0 : (x0 + x1) / 2));
        const int dy = y - int(std::floor(round() ? y0 : (y0 + y1) / 2));
        Figure f = *this;
        f.x0 += dx, f.x1 += dx, f.y0 += dy, f.y1 += dy;
        return f;
    }
};
void PrintTo(const Figure& f, std::ostream* os) { *os << f.what; }

Figure disk(const char* what, double cx, double cy, double r) { return {what, Shape::Disk, cx, cy, 0, 0, r}; }
Figure ring(const char* what, double cx, double cy, double inner, double outer)
{
    return {what, Shape::Ring, cx, cy, 0, 0, outer, inner};
}
Figure capsule(const char* what, double x0, double y0, double x1, double y1, double halfWidth)
{
    return {what, Shape::Capsule, x0, y0, x1, y1, halfWidth};
}
Figure line(const char* what, int x0, int y0, int x1, int y1) { return {what, Shape::Line, double(x0), double(y0), double(x1), double(y1), 1}; }
Figure rect(const char* what, int x0, int y0, int x1, int y1) { return {what, Shape::Rect, double(x0), double(y0), double(x1), double(y1), 0}; }
Figure stroke(const char* what, int x0, int y0, int x1, int y1, int width)
{
    return {what, Shape::Stroke, double(x0), double(y0), double(x1), double(y1), double(width)};
}

void draw(Raster& r, const Figure& f, uint32_t colour)
{
    switch (f.shape) {
    case Shape::Disk: r.fillDisk(f.x0, f.y0, f.size, colour); break;
    case Shape::Ring: r.fillRing(f.x0, f.y0, f.inner, f.size, colour); break;
    case Shape::Capsule: r.fillCapsule(f.x0, f.y0, f.x1, f.y1, f.size, colour); break;
    case Shape::Line: r.line(f.x0, f.y0, f.x1, f.y1, colour); break;
    case Shape::Rect: r.fillRect(f.x0, f.y0, f.x1, f.y1, colour); break;
    case Shape::Stroke: r.strokeRect(f.x0, f.y0, f.x1, f.y1, int(f.size), colour); break;
    }
}

double sq(double v) { return v * v; }
bool between(double v, double a, double b) { return std::min(a, b) <= v && v <= std::max(a, b); }

// Whether the pixel (x, y) lies within a line's half pixel: along its longer
// axis, between the ends, and across it, at most half a pixel from the ideal
// line (exactly half when `tieCounts`). In whole numbers, so exact.
bool nearLine(const Figure& f, long x, long y, bool tieCounts)
{
    const bool steep = std::fabs(f.y1 - f.y0) > std::fabs(f.x1 - f.x0);
    const long a0 = std::lround(steep ? f.y0 : f.x0), b0 = std::lround(steep ? f.x0 : f.y0);
    const long a1 = std::lround(steep ? f.y1 : f.x1), b1 = std::lround(steep ? f.x1 : f.y1);
    const long a = steep ? y : x, b = steep ? x : y;
    if (!between(a, a0, a1))
        return false;
    if (a0 == a1)
        return b == b0;
    // (b − ideal) · (a1 − a0), the ideal being b0 + (a − a0)(b1 − b0)/(a1 − a0)
    const long off = std::labs((b - b0) * (a1 - a0) - (a - a0) * (b1 - b0)), half = std::labs(a1 - a0);
    return tieCounts ? 2 * off <= half : 2 * off < half;
}

// Whether the figure's definition covers the pixel (x, y): for the round
// figures and capsules, whether the pixel's centre lies in them, the border
// included; for rectangles, the pixels between the corners; for a band, the
// pixels of each edge widened to its width, (width − 1) / 2 before the edge
// and width / 2 after it; for a line, the pixel nearest to it at each step
// along its longer axis (the table's lines never pass halfway between two).
bool covers(const Figure& f, int x, int y)
{
    const double px = x + 0.5, py = y + 0.5;
    switch (f.shape) {
    case Shape::Disk: return sq(px - f.x0) + sq(py - f.y0) <= sq(f.size);
    case Shape::Ring: {
        const double d2 = sq(px - f.x0) + sq(py - f.y0);
        return d2 <= sq(f.size) && (f.inner <= 0 || d2 >= sq(f.inner));
    }
    case Shape::Capsule: {
        const double vx = f.x1 - f.x0, vy = f.y1 - f.y0, wx = px - f.x0, wy = py - f.y0;
        const double along = wx * vx + wy * vy, len2 = vx * vx + vy * vy;
        if (along <= 0)
            return sq(wx) + sq(wy) <= sq(f.size);
        if (along >= len2)
            return sq(px - f.x1) + sq(py - f.y1) <= sq(f.size);
        return sq(wx * vy - wy * vx) <= sq(f.size) * len2; // the distance from the segment, squared, times len2
    }
    case Shape::Line: return nearLine(f, x, y, false);
    case Shape::Rect: return between(x, f.x0, f.x1) && between(y, f.y0, f.y1);
    case Shape::Stroke: {
        const int w = int(f.size), before = (w - 1) / 2, after = w / 2;
        const double left = std::min(f.x0, f.x1), right = std::max(f.x0, f.x1);
        const double top = std::min(f.y0, f.y1), bottom = std::max(f.y0, f.y1);
        auto onEdge = [&](double v, double edge) { return edge - before <= v && v <= edge + after; };
        return between(x, left - before, right + after) && between(y, top - before, bottom + after)
               && (onEdge(x, left) || onEdge(x, right) || onEdge(y, top) || onEdge(y, bottom));
    }
    }
    return false;
}

// ---- reading back --------------------------------------------------------

using Rect = std::tuple<int, int, int, int>; // left, top, right, bottom; all empty rectangles alike
Rect asTuple(const PixelRect& r) { return r.empty() ? Rect{0, 0, -1, -1} : Rect{r.left, r.top, r.right, r.bottom}; }

using Span = std::tuple<int, int, int, uint32_t>; // y, left, right, colour
std::vector<Span> asTuples(const std::vector<PixelSpan>& spans)
{
    std::vector<Span> out;
    for (const PixelSpan& s : spans)
        out.emplace_back(s.y, s.left, s.right, s.color);
    return out;
}

// The buffer as text, for a failure: '#' ink where it belongs, 'x' ink
// where it does not, 'o' no ink where it belongs, '.' no ink, rightly.
std::string picture(const Buffer& buf, int width, int height, const std::vector<bool>& want)
{
    std::ostringstream out;
    for (int y = 0; y < height; ++y) {
        out << '\n';
        for (int x = 0; x < width; ++x) {
            const bool has = buf.at(x, y) == ink, should = want[size_t(y) * width + x];
            out << (has ? (should ? '#' : 'x') : (should ? 'o' : '.'));
        }
    }
    return out.str();
}

constexpr int W = 40, H = 28;

// Where a figure is drawn: the pixel its middle falls in.
enum class Where { Inside, Across, Outside };
struct Placement {
    const char* what;
    int x, y;
    Where where;
};
const Placement placements[] = {
    {"inside", W / 2, H / 2, Where::Inside},
    {"across the left edge", 0, H / 2, Where::Across},
    {"across the right edge", W - 1, H / 2, Where::Across},
    {"across the top edge", W / 2, 0, Where::Across},
    {"across the bottom edge", W / 2, H - 1, Where::Across},
    {"across the top left corner", 1, 1, Where::Across},
    {"across the bottom right corner", W - 2, H - 2, Where::Across},
    {"wholly outside, up and left", -25, -25, Where::Outside},
    {"wholly outside, down and right", W + 24, H + 24, Where::Outside},
};

// What the figures are drawn over.
struct Background {
    const char* what;
    uint32_t (*at)(int x, int y);
};
const Background backgrounds[] = {
    {"on paper", [](int, int) { return paper; }},
    {"on paper sprinkled with ink", [](int x, int y) { return (x + 2 * y) % 5 == 0 ? ink : paper; }},
    {"on ink with a few holes", [](int x, int y) { return (3 * x + y) % 11 == 0 ? paper : ink; }},
};

// ---- the table -------------------------------------------------------------

class FigureTable : public ::testing::TestWithParam<Figure> {};

TEST_P(FigureTable, CoversItsPixelsWhereverItLiesAndReportsWhatChanged)
{
    for (const Placement& place : placements)
        for (const Background& back : backgrounds) {
            SCOPED_TRACE(std::string(place.what) + ", " + back.what);
            const Figure f = GetParam().placedAt(place.x, place.y);
            Buffer buf(W, H);
            buf.paint(back.at);
            std::vector<PixelSpan> spans;
            buf.raster().noteChangesIn(&spans);
            draw(buf.raster(), f, ink);

            std::vector<bool> want(W * H), noted(W * H), differs(W * H);
            PixelRect changed; // the pixels whose value changed, and only those
            int wrong = 0, covered = 0, onBorder = 0;
            for (int y = 0; y < H; ++y)
                for (int x = 0; x < W; ++x) {
                    const bool in = covers(f, x, y);
                    want[size_t(y) * W + x] = in;
                    covered += in;
                    onBorder += in && (x == 0 || y == 0 || x == W - 1 || y == H - 1);
                    wrong += buf.at(x, y) != (in ? ink : back.at(x, y));
                    if (in && back.at(x, y) != ink) {
                        changed.include(x, x, y);
                        differs[size_t(y) * W + x] = true;
                    }
                }
            EXPECT_EQ(wrong, 0) << picture(buf, W, H, want);
            EXPECT_TRUE(buf.guardIntact()) << "a pixel outside the buffer was written";
            if (place.where == Where::Inside) {
                EXPECT_EQ(onBorder, 0) << "the table's figures fit inside the buffer";
            }
            if (place.where == Where::Outside) {
                EXPECT_EQ(covered, 0);
            }
            EXPECT_EQ(asTuple(buf.raster().takeChanged()), asTuple(changed));

            bool spansInside = true, spansInk = true;
            for (const PixelSpan& s : spans) {
                spansInside = spansInside && s.y >= 0 && s.y < H && s.left >= 0 && s.left <= s.right && s.right < W;
                spansInk = spansInk && s.color == ink;
                if (spansInside)
                    for (int x = s.left; x <= s.right; ++x)
                        noted[size_t(s.y) * W + x] = true;
            }
            EXPECT_TRUE(spansInside);
            EXPECT_TRUE(spansInk);
            int unnoted = 0, beyond = 0;
            for (size_t i = 0; i < want.size(); ++i) {
                unnoted += differs[i] && !noted[i];
                beyond += noted[i] && !want[i];
            }
            EXPECT_EQ(unnoted, 0) << "every changed pixel is in a noted span";
            EXPECT_EQ(beyond, 0) << "no noted span reaches past the figure";

            // Drawn again, the figure changes nothing and notes nothing.
            const std::vector<uint32_t> once = buf.pixels();
            std::vector<PixelSpan> again;
            buf.raster().noteChangesIn(&again);
            draw(buf.raster(), f, ink);
            EXPECT_EQ(buf.pixels(), once);
            EXPECT_TRUE(buf.raster().takeChanged().empty());
            EXPECT_TRUE(again.empty());
        }
}

INSTANTIATE_TEST_SUITE_P(Raster, FigureTable, ::testing::Values(
    // Disks: rows of 7, 8, 9 and 16 pixels across the middle.
    disk("disk 7 across, on a pixel centre", 10.5, 10.5, 3.5),
    disk("disk 8 across, on a pixel corner", 10, 10, 4),
    disk("disk 9 across, on a pixel centre", 10.5, 10.5, 4.5),
    disk("disk 16 across, on a pixel corner", 10, 10, 8),
    disk("disk whose circle runs through pixel centres", 10.5, 10.5, 5),
    disk("disk off the grid", 10.3, 9.8, 6.2),
    disk("disk smaller than a pixel, on its centre", 10.5, 10.5, 0.3),
    disk("disk smaller than a pixel, between centres", 10, 10, 0.3),
    disk("disk of radius 0 on a pixel centre", 10.5, 10.5, 0),
    // Rings: two spans a row through the hole.
    ring("ring 16 across, 1 thick", 10, 10, 7, 8),
    ring("ring 17 across, circles through pixel centres", 10.5, 10.5, 5, 8),
    ring("ring with a hole of 7", 10.5, 10.5, 3.5, 8.5),
    ring("ring with a hole of 8", 10, 10, 4, 8),
    ring("ring with a hole of 9", 10.5, 10.5, 4.5, 8),
    ring("ring thinner than a pixel", 10.3, 10.7, 6.1, 6.4),
    ring("ring with no hole", 10, 10, 0, 6),
    ring("ring off the grid", 9.7, 10.2, 2.6, 7.9),
    // Capsules: half widths from half a pixel to four.
    capsule("capsule 7 long, 1 wide", 4.5, 10.5, 10.5, 10.5, 0.5),
    capsule("capsule 8 long, 1 wide", 4.5, 10.5, 11.5, 10.5, 0.5),
    capsule("capsule 9 long, 1 wide", 4.5, 10.5, 12.5, 10.5, 0.5),
    capsule("capsule 16 long, 1 wide", 4.5, 10.5, 19.5, 10.5, 0.5),
    capsule("capsule 16 long, 5 wide, right to left", 19.5, 10.5, 4.5, 10.5, 2.5),
    capsule("capsule 8 wide, upright", 10.5, 3.5, 10.5, 15.5, 4),
    capsule("capsule 3 wide, on the diagonal", 3.5, 3.5, 15.5, 15.5, 1.5),
    capsule("capsule 5 wide, one down in two along", 2.5, 4.5, 18.5, 12.5, 2.5),
    capsule("capsule 7 wide, shallow", 2.5, 8.5, 17.5, 11.5, 3.5),
    capsule("capsule of no length", 10.5, 10.5, 10.5, 10.5, 3),
    capsule("capsule off the grid", 3.2, 4.7, 17.9, 13.1, 2.2),
    // Lines: one pixel a step, 7, 8, 9 and 16 steps long.
    line("line 7 across", 3, 10, 9, 10),
    line("line 8 across", 3, 10, 10, 10),
    line("line 9 across, right to left", 11, 10, 3, 10),
    line("line 16 across", 3, 10, 18, 10),
    line("line 16 down", 10, 2, 10, 17),
    line("line 9 up", 10, 14, 10, 6),
    line("line on the diagonal", 2, 2, 17, 17),
    line("line on the other diagonal, upwards", 2, 17, 17, 2),
    line("line 16 along, 4 down", 2, 8, 17, 12),
    line("line 7 along, 2 up, leftwards", 9, 8, 3, 10),
    line("line 16 down, 5 across", 8, 2, 13, 17),
    line("line of one pixel", 10, 10, 10, 10),
    // Filled rectangles: rows of 7, 8, 9 and 16 pixels.
    rect("rectangle 7 by 3", 3, 9, 9, 11),
    rect("rectangle 8 by 1", 3, 10, 10, 10),
    rect("rectangle 9 by 5, corners swapped", 11, 12, 3, 8),
    rect("rectangle 16 by 16", 2, 2, 17, 17),
    rect("rectangle 1 by 9", 10, 6, 10, 14),
    rect("rectangle of one pixel", 10, 10, 10, 10),
    // Bands round rectangles, 1 to 5 pixels thick.
    stroke("band 1 thick round 16 by 9", 2, 6, 17, 14, 1),
    stroke("band 2 thick round 16 by 9", 2, 6, 17, 14, 2),
    stroke("band 3 thick round 9 by 16, corners swapped", 14, 17, 6, 2, 3),
    stroke("band 4 thick round 8 by 8", 6, 6, 13, 13, 4),
    stroke("band 5 thick round 16 by 12", 3, 4, 18, 15, 5),
    stroke("band 5 thick round 7 by 7, filling it", 7, 7, 13, 13, 5),
    stroke("band 3 thick round one pixel", 10, 10, 10, 10, 3)));

// ---- rows scanned eight pixels at a time ---------------------------------

// A row of n pixels with the ink already there except at a few holes:
// filling it changes exactly the holes, found whether the row is read eight
// pixels at a time or one by one, and notes the whole row.
TEST(RowScanning, FillingFindsTheFewPixelsThatChangeAtAnyPlaceInTheRow)
{
    for (int n : {7, 8, 9, 16, 17, 24})
        for (int start : {0, 1, 5}) {
            std::vector<std::vector<int>> holeSets = {{}};
            for (int i = 0; i < n; ++i) {
                holeSets.push_back({i});
                for (int j = i + 1; j < n; ++j)
                    holeSets.push_back({i, j});
            }
            for (const std::vector<int>& holes : holeSets) {
                SCOPED_TRACE(std::to_string(n) + " pixels from " + std::to_string(start) + ", "
                             + std::to_string(holes.size()) + " holes from "
                             + (holes.empty() ? "-" : std::to_string(holes.front())));
                Buffer buf(40, 3);
                for (int x = start; x < start + n; ++x)
                    buf.at(x, 1) = ink;
                for (int h : holes)
                    buf.at(start + h, 1) = paper;
                std::vector<PixelSpan> spans;
                buf.raster().noteChangesIn(&spans);
                buf.raster().fillRect(start, 1, start + n - 1, 1, ink);

                for (int y = 0; y < 3; ++y)
                    for (int x = 0; x < 40; ++x)
                        ASSERT_EQ(buf.at(x, y), y == 1 && x >= start && x < start + n ? ink : paper) << x << "," << y;
                const Rect dirty = holes.empty() ? Rect{0, 0, -1, -1}
                                                 : Rect{start + holes.front(), 1, start + holes.back(), 1};
                EXPECT_EQ(asTuple(buf.raster().takeChanged()), dirty);
                // From the first hole to the last: what changed.
                const std::vector<Span> changedSpans =
                    holes.empty() ? std::vector<Span>{} : std::vector<Span>{{1, start + holes.front(), start + holes.back(), ink}};
                EXPECT_EQ(asTuples(spans), changedSpans);
                EXPECT_TRUE(buf.guardIntact());
            }
        }
}

// The row scanner itself: the first and the last pixel of another colour,
// at every place in rows of 1 to 33 pixels, never reading beyond the ends
// it is given.
TEST(RowScanning, FirstAndLastOtherPixelAtEveryPlace)
{
    constexpr uint32_t c = 0xFF112233, other = 0xFF445566;
    for (int n = 1; n <= 33; ++n)
        for (int from : {0, 1, 3, 7}) {
            const int to = from + n - 1;
            // The colour runs on beyond both ends: a scan that strays past
            // them finds nothing to stop it there.
            std::vector<uint32_t> row(size_t(to) + 20, c);
            row.back() = other;
            for (int k = -1; k < n; ++k) {
                SCOPED_TRACE(std::to_string(n) + " pixels from " + std::to_string(from) + ", other at "
                             + std::to_string(k));
                if (k >= 0)
                    row[size_t(from + k)] = other;
                EXPECT_EQ(rt::pixelrow::firstOther(row.data(), from, to, c), k >= 0 ? from + k : to + 1);
                EXPECT_EQ(rt::pixelrow::lastOther(row.data(), from, to, c), k >= 0 ? from + k : from - 1);
                for (int j = k + 1; j < n && k >= 0; ++j) {
                    row[size_t(from + j)] = other;
                    EXPECT_EQ(rt::pixelrow::firstOther(row.data(), from, to, c), from + k) << "and at " << j;
                    EXPECT_EQ(rt::pixelrow::lastOther(row.data(), from, to, c), from + j) << "and at " << j;
                    row[size_t(from + j)] = c;
                }
                if (k >= 0)
                    row[size_t(from + k)] = c;
            }
        }
}

// Filling a row: every pixel from..to takes the colour, in rows of 1 to 41
// pixels at several places, and not one pixel beyond either end.
TEST(RowScanning, FillSetsExactlyThePixelsItIsGiven)
{
    constexpr uint32_t c = 0xFF112233, before = 0xFF445566;
    for (int n = 1; n <= 41; ++n)
        for (int from : {0, 1, 2, 3, 5, 8}) {
            SCOPED_TRACE(std::to_string(n) + " pixels from " + std::to_string(from));
            std::vector<uint32_t> row(size_t(from + n + 12), before);
            rt::pixelrow::fill(row.data(), from, from + n - 1, c);
            for (int x = 0; x < int(row.size()); ++x)
                ASSERT_EQ(row[size_t(x)], x >= from && x < from + n ? c : before) << "at " << x;
        }
}

// ---- several figures -------------------------------------------------------

// Overlapping figures in several colours: their noted spans, replayed in
// order over the picture as it was, give the picture as it is; the dirty
// rectangle gathers every change until it is taken.
TEST(NotedSpans, ReplayedInOrderTheyRepaintWhatTheFiguresDrew)
{
    Buffer buf(W, H);
    buf.paint(backgrounds[1].at);
    const std::vector<uint32_t> before = buf.pixels();
    std::vector<PixelSpan> spans;
    Raster& r = buf.raster();
    r.noteChangesIn(&spans);
    r.fillDisk(12, 12, 8, 0xFF0000FF);
    r.fillRect(6, 6, 30, 9, ink);
    r.fillRing(20.5, 14.5, 3, 9, 0xFF00FF00);
    r.line(0, 27, 39, 0, 0xFFFF0000);
    r.fillCapsule(30.5, 3.5, 45.5, 20.5, 2.5, paper);
    r.strokeRect(-3, 20, 14, 40, 3, 0xFF0000FF);
    const std::vector<uint32_t> after = buf.pixels();
    const size_t notedSoFar = spans.size();
    r.fillDisk(6, 15, 1.5, 0xFF0000FF); // inside the first disk: changes nothing, notes nothing
    EXPECT_EQ(buf.pixels(), after);
    EXPECT_EQ(spans.size(), notedSoFar);

    std::vector<uint32_t> replayed = before;
    for (const PixelSpan& s : spans)
        for (int x = s.left; x <= s.right; ++x)
            replayed[size_t(s.y) * W + x] = s.color;
    EXPECT_EQ(replayed, after);
    EXPECT_EQ(spans.back().color, 0xFF0000FFu);

    PixelRect changed;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            if (before[size_t(y) * W + x] != after[size_t(y) * W + x])
                changed.include(x, x, y);
    EXPECT_EQ(asTuple(r.takeChanged()), asTuple(changed));
    EXPECT_TRUE(r.takeChanged().empty()) << "taking forgets";

    // Without a log, nothing is noted.
    const size_t noted = spans.size();
    r.noteChangesIn(nullptr);
    r.fillRect(0, 0, 39, 27, paper);
    EXPECT_EQ(buf.pixels(), std::vector<uint32_t>(size_t(W) * H, paper));
    EXPECT_EQ(r.pixel(3, 4), paper);
    EXPECT_FALSE(r.takeChanged().empty());
    EXPECT_EQ(spans.size(), noted);
}

// ---- lines halfway between two pixels --------------------------------------

// Where a line passes exactly halfway between two pixels, which one it takes
// is the rasteriser's own choice; still one pixel a step, within half a
// pixel, the ends included, and the same whichever end it starts from.
TEST(Lines, HalfwayBetweenTwoPixelsStillOnePixelAStepAndTheSameBothWays)
{
    const Figure lines[] = {line("", 3, 10, 9, 13), line("", 3, 10, 9, 11), line("", 2, 4, 18, 5),
                            line("", 10, 2, 13, 8), line("", 4, 20, 12, 17)};
    for (const Figure& f : lines) {
        SCOPED_TRACE(::testing::PrintToString(std::tuple(f.x0, f.y0, f.x1, f.y1)));
        Buffer forth(W, H), back(W, H);
        forth.raster().line(f.x0, f.y0, f.x1, f.y1, ink);
        back.raster().line(f.x1, f.y1, f.x0, f.y0, ink);
        EXPECT_EQ(forth.pixels(), back.pixels());
        EXPECT_EQ(forth.at(int(f.x0), int(f.y0)), ink);
        EXPECT_EQ(forth.at(int(f.x1), int(f.y1)), ink);
        const bool steep = std::fabs(f.y1 - f.y0) > std::fabs(f.x1 - f.x0);
        std::vector<int> perStep(steep ? H : W);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                if (forth.at(x, y) == ink) {
                    EXPECT_TRUE(nearLine(f, x, y, true)) << x << "," << y;
                    ++perStep[steep ? y : x];
                }
        for (size_t a = 0; a < perStep.size(); ++a)
            EXPECT_EQ(perStep[a], between(double(a), steep ? f.y0 : f.x0, steep ? f.y1 : f.x1) ? 1 : 0) << a;
    }
}

// ---- coordinates of any size -----------------------------------------------

// Figures far larger than the buffer are clipped to it, not dropped, and
// take no longer than the buffer's size; coordinates that are no numbers
// draw nothing.
TEST(FarCoordinates, FiguresReachingFarBeyondTheBufferAreClippedToIt)
{
    const double far = 1e100, nan = std::numeric_limits<double>::quiet_NaN(),
                 inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        void (*drawIt)(Raster&, double far);
        bool (*inked)(int x, int y);
    };
    const Case cases[] = {
        {"a disk round the buffer", [](Raster& r, double f) { r.fillDisk(W / 2, H / 2, f, ink); },
         [](int, int) { return true; }},
        {"a ring whose hole holds the buffer", [](Raster& r, double f) { r.fillRing(W / 2, H / 2, f, 2 * f, ink); },
         [](int, int) { return false; }},
        {"a disk far away", [](Raster& r, double f) { r.fillDisk(-f, -f, 10, ink); }, [](int, int) { return false; }},
        {"a rectangle round the buffer", [](Raster& r, double f) { r.fillRect(-f, -f, f, f, ink); },
         [](int, int) { return true; }},
        {"a band far round the buffer", [](Raster& r, double f) { r.strokeRect(-f, -f, f, f, 3, ink); },
         [](int, int) { return false; }},
        {"a band of a huge width", [](Raster& r, double) { r.strokeRect(10, 10, 20, 20, 1 << 30, ink); },
         [](int, int) { return true; }},
        {"a capsule across the buffer", [](Raster& r, double f) { r.fillCapsule(-f, 5.5, f, 5.5, 0.5, ink); },
         [](int, int y) { return y >= 5 && y <= 5; }},
        {"a capsule down from far above", [](Raster& r, double f) { r.fillCapsule(7.5, -f, 7.5, 12.5, 0.5, ink); },
         [](int x, int y) { return x == 7 && y <= 12; }},
        {"a capsule of a huge half width", [](Raster& r, double f) { r.fillCapsule(3.5, 3.5, 4.5, 4.5, f, ink); },
         [](int, int) { return true; }},
        {"a line across the buffer", [](Raster& r, double f) { r.line(-f, 5, f, 5, ink); },
         [](int, int y) { return y == 5; }},
        {"a line up from far below", [](Raster& r, double f) { r.line(7, f, 7, 3, ink); },
         [](int x, int y) { return x == 7 && y >= 3; }},
        {"a line from a pixel out to a far diagonal point", [](Raster& r, double f) { r.line(4, 4, f, f, ink); },
         [](int x, int y) { return x == y && x >= 4; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Buffer buf(W, H);
        c.drawIt(buf.raster(), far);
        std::vector<bool> want(W * H);
        int wrong = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                want[size_t(y) * W + x] = c.inked(x, y);
                wrong += (buf.at(x, y) == ink) != c.inked(x, y);
            }
        EXPECT_EQ(wrong, 0) << picture(buf, W, H, want);
        EXPECT_TRUE(buf.guardIntact());
    }

    // A place that is no number, or a size that is none: no figure.
    for (double bad : {nan, inf, -inf}) {
        SCOPED_TRACE(bad);
        Buffer buf(W, H);
        std::vector<PixelSpan> spans;
        Raster& r = buf.raster();
        r.noteChangesIn(&spans);
        r.fillDisk(bad, 10, 5, ink);
        r.fillDisk(10, 10, nan, ink);
        r.fillRing(10, bad, 2, 5, ink);
        r.fillRing(10, 10, 2, nan, ink);
        r.fillCapsule(5, 5, bad, 10, 2, ink);
        r.fillCapsule(5, 5, 10, 10, nan, ink);
        r.line(bad, 5, 10, 10, ink);
        r.line(5, 5, 10, bad, ink);
        r.fillRect(5, 5, bad, 10, ink);
        r.fillRect(bad, 5, 10, 10, ink);
        r.strokeRect(5, bad, 10, 10, 2, ink);
        EXPECT_TRUE(spans.empty());
        EXPECT_TRUE(r.takeChanged().empty());
        EXPECT_EQ(buf.pixels(), std::vector<uint32_t>(size_t(W) * H, paper));
    }
    // Beyond any screen: never a pixel outside the buffer.
    for (double huge : {1e200, -1e300, std::numeric_limits<double>::max()}) {
        Buffer buf(W, H);
        Raster& r = buf.raster();
        r.fillDisk(W / 2, H / 2, huge, ink);
        r.fillRing(huge, huge, 1, huge, ink);
        r.fillCapsule(-huge, 3, huge, 3, huge, ink);
        r.line(-huge, -huge, huge, huge, ink);
        r.fillRect(-huge, 0, huge, huge, ink);
        r.strokeRect(huge, -huge, -huge, huge, 7, ink);
        EXPECT_TRUE(buf.guardIntact()) << huge;
    }
    // Bands 0 or fewer pixels thick are nothing.
    Buffer buf(W, H);
    buf.raster().strokeRect(2, 2, 20, 20, 0, ink);
    buf.raster().strokeRect(2, 2, 20, 20, -3, ink);
    EXPECT_EQ(buf.pixels(), std::vector<uint32_t>(size_t(W) * H, paper));
}

} // namespace
