#include "raster.h"

#include "pixelrow.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace rt {

namespace {

// Device coordinates beyond this are far outside any screen; figures that
// reach them are still clipped correctly, but their squares stay finite.
constexpr double kFar = 1e150;

bool finite(double v) { return std::isfinite(v) && std::fabs(v) < kFar; }

// Clamps a double to [lo, hi] before it becomes an int.
int clampToInt(double v, int lo, int hi)
{
    if (!(v >= lo))
        return lo;
    if (v > hi)
        return hi;
    return int(v);
}

enum Shape : uint32_t { Ring = 1, RingInside, Capsule, Line, Rect };

// The box of no pixel: the first span included becomes its box.
constexpr FigureMemory::Box kNothing = {INT_MAX, INT_MIN, INT_MAX, INT_MIN};

} // namespace

// One figure from its first pixel to its last, with the memory: drawn again
// as last time, only the parts of its stretches that changed since are
// redrawn here, and the figure's own code is skipped (replayed() is true).
class Raster::Figure {
public:
    Figure(Raster& r, Shape shape, uint32_t color, double a, double b, double c, double d, double e = 0)
        : raster_(r), logged_(r.log_ ? r.log_->size() : 0)
    {
        r.unlogged_ = kNothing;
        FigureMemory* memory = r.memory_;
        if (!memory)
            return;
        const FigureMemory::Recorded* last = memory->begin({shape, color, {a, b, c, d, e}}, r.width_, r.height_);
        if (!last)
            return;
        replayed_ = true;
        const std::vector<FigureMemory::Stretch>& stretches = last->stretches;
        const std::vector<FigureMemory::Box>* boxes = memory->changedSince();
        if (!boxes) { // any pixel may differ
            for (const FigureMemory::Stretch& s : stretches)
                r.fill(s.y, s.x0, s.x1, color);
            return;
        }
        // Of each stretch, only what lies within the boxes of the changes
        // since: an animation touches a little of a large figure between
        // its drawings.
        if (!last->indexed) {
            for (const FigureMemory::Stretch& s : stretches) {
                int lo = r.width_, hi = -1;
                for (const FigureMemory::Box& b : *boxes)
                    if (b.y0 <= s.y && s.y <= b.y1) {
                        lo = std::min(lo, b.x0);
                        hi = std::max(hi, b.x1);
                    }
                const int x0 = std::max(s.x0, lo), x1 = std::min(s.x1, hi);
                if (x0 <= x1)
                    r.fill(s.y, x0, x1, color);
            }
            return;
        }
        // Down the rows, only those of the boxes, each stretch cut to what
        // the boxes over its row reach.
        const int top = last->top, bottom = top + int(last->starts.size()) - 2;
        for (const FigureMemory::Reach& g : memory->reachSince()) {
            const int from = std::max(g.first, top), to = std::min(g.last, bottom);
            if (from > to)
                continue;
            const FigureMemory::Stretch* s = stretches.data() + last->starts[size_t(from - top)];
            const FigureMemory::Stretch* end = stretches.data() + last->starts[size_t(to - top) + 1];
            for (; s != end; ++s) {
                const int x0 = std::max(s->x0, g.x0), x1 = std::min(s->x1, g.x1);
                if (x0 <= x1)
                    r.fill(s->y, x0, x1, color);
            }
        }
    }
    // What the figure changed goes to the changed rectangle and the memory
    // once, at its end, from the log when there is one: a stretch drawn
    // only notes what it changed, once.
    ~Figure()
    {
        FigureMemory::Box changed = raster_.unlogged_;
        if (raster_.log_)
            for (size_t i = logged_; i < raster_.log_->size(); ++i)
                include(changed, (*raster_.log_)[i]);
        if (changed.x0 <= changed.x1) {
            raster_.changed_.include(changed.x0, changed.x1, changed.y0);
            raster_.changed_.include(changed.x0, changed.x1, changed.y1);
        }
        if (raster_.memory_)
            raster_.memory_->end(changed);
    }
    Figure(const Figure&) = delete;
    Figure& operator=(const Figure&) = delete;
    bool replayed() const { return replayed_; }

    static void include(FigureMemory::Box& box, const PixelSpan& s)
    {
        box.x0 = std::min(box.x0, s.left);
        box.x1 = std::max(box.x1, s.right);
        box.y0 = std::min(box.y0, s.y);
        box.y1 = std::max(box.y1, s.y);
    }

private:
    Raster& raster_;
    size_t logged_; // the log's length when the figure began
    bool replayed_ = false;
};

void Raster::plot(int x, int y, uint32_t color)
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return;
    if (memory_)
        memory_->cover(y, x, x);
    uint32_t& p = *at(x, y);
    if (p != color) {
        p = color;
        note({y, x, x, color});
    }
}

inline void Raster::span(int y, double xFrom, double xTo, uint32_t color)
{
    if (y < 0 || y >= height_ || !(xFrom <= xTo))
        return;
    int x0 = clampToInt(std::ceil(xFrom), 0, width_);
    int x1 = clampToInt(std::floor(xTo), -1, width_ - 1);
    if (x0 > x1)
        return;
    if (memory_)
        memory_->cover(y, x0, x1);
    fill(y, x0, x1, color);
}

[[gnu::always_inline]] inline void Raster::fill(int y, int x0, int x1, uint32_t color)
{
    uint32_t* row = at(0, y);
    // From the first to the last pixel that changes; the pixels between
    // them that have the colour already are written with the same value.
    const int first = pixelrow::firstOther(row, x0, x1, color);
    if (first > x1)
        return;
    const int last = pixelrow::lastOther(row, first, x1, color);
    pixelrow::fill(row, first, last, color);
    note({y, first, last, color});
}

inline void Raster::note(const PixelSpan& changed)
{
    if (log_)
        log_->push_back(changed);
    else
        Figure::include(unlogged_, changed);
}

void Raster::fillDisk(double cx, double cy, double r, uint32_t color)
{
    fillRing(cx, cy, -1, r, color);
}

void Raster::fillRing(double cx, double cy, double rInner, double rOuter, uint32_t color)
{
    ring(cx, cy, rInner, rOuter, color, nullptr);
}

void Raster::fillRing(double cx, double cy, double rInner, double rOuter, uint32_t color, uint32_t inside)
{
    // The inside first, then the ring, each colour in one pass: a screen
    // takes each as one request.
    ring(cx, cy, rInner, rOuter, color, &inside);
    ring(cx, cy, rInner, rOuter, color, nullptr);
}

void Raster::ring(double cx, double cy, double rInner, double rOuter, uint32_t color, const uint32_t* inside)
{
    if (!finite(cx) || !finite(cy) || !finite(rOuter) || rOuter < 0)
        return;
    // The inside is a figure of its own, in its own colour.
    Figure figure(*this, inside ? RingInside : Ring, inside ? *inside : color, cx, cy, rInner, rOuter);
    if (figure.replayed())
        return;
    // Pixel row y has its centre at y + 0.5; pixel x is inside when its
    // centre lies within the outer circle and not within the inner one.
    int yFirst = clampToInt(std::ceil(cy - rOuter - 0.5), 0, height_);
    int yLast = clampToInt(std::floor(cy + rOuter - 0.5), -1, height_ - 1);
    for (int y = yFirst; y <= yLast; ++y) {
        double dy = y + 0.5 - cy;
        double outer2 = (rOuter - dy) * (rOuter + dy);
        if (outer2 < 0)
            continue;
        double ho = std::sqrt(outer2);
        double inner2 = rInner > 0 ? (rInner - dy) * (rInner + dy) : -1;
        if (inner2 <= 0) {
            if (!inside)
                span(y, cx - ho - 0.5, cx + ho - 0.5, color);
            continue;
        }
        // Strictly inside the inner circle stays untouched; given `inside`,
        // only the pixels between the ring's two spans take that colour.
        double hi = std::sqrt(inner2);
        if (inside) {
            span(y, std::floor(cx - hi - 0.5) + 1, std::ceil(cx + hi - 0.5) - 1, *inside);
            continue;
        }
        span(y, cx - ho - 0.5, cx - hi - 0.5, color);
        span(y, cx + hi - 0.5, cx + ho - 0.5, color);
    }
}

void Raster::fillCapsule(double x0, double y0, double x1, double y1, double halfWidth, uint32_t color)
{
    if (!finite(x0) || !finite(y0) || !finite(x1) || !finite(y1) || !(halfWidth > 0))
        return;
    Figure figure(*this, Capsule, color, x0, y0, x1, y1, halfWidth);
    if (figure.replayed())
        return;
    int yFirst = clampToInt(std::ceil(std::min(y0, y1) - halfWidth - 0.5), 0, height_);
    int yLast = clampToInt(std::floor(std::max(y0, y1) + halfWidth - 0.5), -1, height_ - 1);
    double dx = x1 - x0, dy = y1 - y0;
    double len2 = dx * dx + dy * dy;
    double r2 = halfWidth * halfWidth;
    // Each row of a capsule is one interval: find its ends by testing pixel
    // centres from the row's bounding range inwards.
    int xMin = clampToInt(std::ceil(std::min(x0, x1) - halfWidth - 0.5), 0, width_);
    int xMax = clampToInt(std::floor(std::max(x0, x1) + halfWidth - 0.5), -1, width_ - 1);
    auto inside = [&](int x, int y) {
        double px = x + 0.5 - x0, py = y + 0.5 - y0;
        double t = len2 > 0 ? std::clamp((px * dx + py * dy) / len2, 0.0, 1.0) : 0.0;
        double ex = px - t * dx, ey = py - t * dy;
        return ex * ex + ey * ey <= r2;
    };
    for (int y = yFirst; y <= yLast; ++y) {
        int a = xMin;
        while (a <= xMax && !inside(a, y))
            ++a;
        if (a > xMax)
            continue;
        int b = xMax;
        while (b > a && !inside(b, y))
            --b;
        span(y, a, b, color);
    }
}

void Raster::line(double x0, double y0, double x1, double y1, uint32_t color)
{
    if (!finite(x0) || !finite(y0) || !finite(x1) || !finite(y1))
        return;
    Figure figure(*this, Line, color, x0, y0, x1, y1);
    if (figure.replayed())
        return;
    double dx = x1 - x0, dy = y1 - y0;
    // Step along the longer axis, one pixel at a time, only where the line
    // crosses the buffer; the other coordinate rounds to the nearest pixel.
    if (std::fabs(dx) >= std::fabs(dy)) {
        if (dx == 0) {
            plot(clampToInt(x0, -1, width_), clampToInt(y0, -1, height_), color);
            return;
        }
        if (x1 < x0) {
            std::swap(x0, x1);
            std::swap(y0, y1);
        }
        int from = clampToInt(x0, 0, width_), to = clampToInt(x1, -1, width_ - 1);
        double slope = (y1 - y0) / (x1 - x0);
        for (int x = from; x <= to; ++x)
            plot(x, clampToInt(std::floor(y0 + (x - x0) * slope + 0.5), -1, height_), color);
    } else {
        if (y1 < y0) {
            std::swap(x0, x1);
            std::swap(y0, y1);
        }
        int from = clampToInt(y0, 0, height_), to = clampToInt(y1, -1, height_ - 1);
        double slope = (x1 - x0) / (y1 - y0);
        for (int y = from; y <= to; ++y)
            plot(clampToInt(std::floor(x0 + (y - y0) * slope + 0.5), -1, width_), y, color);
    }
}

void Raster::fillRect(double x0, double y0, double x1, double y1, uint32_t color)
{
    if (!finite(x0) || !finite(y0) || !finite(x1) || !finite(y1))
        return;
    Figure figure(*this, Rect, color, x0, y0, x1, y1);
    if (figure.replayed())
        return;
    if (x1 < x0)
        std::swap(x0, x1);
    if (y1 < y0)
        std::swap(y0, y1);
    int top = clampToInt(y0, 0, height_), bottom = clampToInt(y1, -1, height_ - 1);
    for (int y = top; y <= bottom; ++y)
        span(y, x0, x1, color);
}

void Raster::strokeRect(double x0, double y0, double x1, double y1, int width, uint32_t color)
{
    if (!finite(x0) || !finite(y0) || !finite(x1) || !finite(y1) || width < 1)
        return;
    if (x1 < x0)
        std::swap(x0, x1);
    if (y1 < y0)
        std::swap(y0, y1);
    double before = (width - 1) / 2, after = width - 1 - before;
    double ox0 = x0 - before, oy0 = y0 - before, ox1 = x1 + after, oy1 = y1 + after;
    double ix0 = ox0 + width, iy0 = oy0 + width, ix1 = ox1 - width, iy1 = oy1 - width;
    if (ix0 > ix1 || iy0 > iy1) {
        fillRect(ox0, oy0, ox1, oy1, color);
        return;
    }
    fillRect(ox0, oy0, ox1, iy0 - 1, color); // top band
    fillRect(ox0, iy1 + 1, ox1, oy1, color); // bottom band
    fillRect(ox0, iy0, ix0 - 1, iy1, color); // left band
    fillRect(ix1 + 1, iy0, ox1, iy1, color); // right band
}

} // namespace rt
