#include "spanrects.h"

#include <algorithm>

namespace rt {

namespace {

// A span's pixels within the clip, in window coordinates; none when x0 > x1.
struct Placed {
    int y, x0, x1;
};

inline Placed place(const PixelSpan& s, int dx, int dy, const PixelRect& clip)
{
    const int y = s.y + dy;
    if (y < clip.top || y > clip.bottom)
        return {y, 1, 0};
    return {y, std::max(s.left + dx, clip.left), std::min(s.right + dx, clip.right)};
}

} // namespace

bool coalesceSpans(const std::vector<PixelSpan>& spans, int dx, int dy, const PixelRect& clip, SpanRects& out)
{
    out.fills_.clear();
    out.rects_.clear();
    // Nothing shows left of or above a window's pixel 0, and no request
    // reaches beyond kLargestX11Coordinate: the casts to 16 bits below hold.
    const PixelRect cut{std::max(clip.left, 0), std::max(clip.top, 0), std::min(clip.right, kLargestX11Coordinate),
                        std::min(clip.bottom, kLargestX11Coordinate)};
    if (cut.empty())
        return true;
    const size_t rows = size_t(cut.bottom - cut.top + 1);
    if (out.stamp_.size() < rows) {
        out.stamp_.assign(rows, 0);
        out.inRow_.resize(rows);
    }
    std::vector<ColourRects>& fills = out.fills_;
    std::vector<SpanRect>& rects = out.rects_;
    uint32_t* const stamp = out.stamp_.data();
    uint32_t* const inRow = out.inRow_.data();
    uint32_t now = out.now_;
    uint32_t colours[kSpanColourLimit];
    size_t used = 0;
    bool interleaved = false; // a colour drawn again after another
    const PixelSpan* previous = nullptr;
    size_t first = 0; // of the rectangles of the colour at hand
    for (const PixelSpan& s : spans) {
        const Placed p = place(s, dx, dy, cut);
        if (p.x0 > p.x1)
            continue;
        if (!previous || previous->color != s.color) {
            if (std::find(colours, colours + used, s.color) != colours + used) {
                interleaved = true;
            } else {
                if (used == kSpanColourLimit) {
                    out.now_ = now; // the stamps made so far are stale for the next call
                    return false;
                }
                colours[used++] = s.color;
                if (!interleaved) {
                    first = rects.size();
                    fills.push_back({s.color, first, 0});
                    if (++now == 0) { // after four billion colours
                        std::fill(out.stamp_.begin(), out.stamp_.end(), 0);
                        now = 1;
                    }
                }
            }
            previous = &s;
        }
        if (interleaved)
            continue; // only the colours are counted now
        const int16_t x = int16_t(p.x0), y = int16_t(p.y);
        const uint16_t length = uint16_t(p.x1 - p.x0 + 1);
        const size_t row = size_t(p.y - cut.top);
        // Next to the rectangle made in this row, if it is one row high.
        if (stamp[row] == now) {
            SpanRect& q = rects[inRow[row]];
            if (q.height == 1 && q.y == y) {
                if (q.x + q.width == x) {
                    q.width = uint16_t(q.width + length);
                    continue;
                }
                if (x + length == q.x) {
                    q.x = x;
                    q.width = uint16_t(q.width + length);
                    continue;
                }
            }
        }
        // Right below the last rectangle of this colour, as wide.
        if (rects.size() != first) {
            SpanRect& q = rects.back();
            if (q.x == x && q.width == length && q.y + q.height == y) {
                ++q.height;
                stamp[row] = now;
                inRow[row] = uint32_t(rects.size() - 1);
                continue;
            }
        }
        stamp[row] = now;
        inRow[row] = uint32_t(rects.size());
        rects.push_back({x, y, length, 1});
    }
    out.now_ = now;
    if (!interleaved) {
        for (size_t k = 0; k < fills.size(); ++k)
            fills[k].count = (k + 1 < fills.size() ? fills[k + 1].first : rects.size()) - fills[k].first;
        return true;
    }
    // In drawing order: a rectangle a span.
    out.fills_.clear();
    out.rects_.clear();
    for (const PixelSpan& s : spans) {
        const Placed p = place(s, dx, dy, cut);
        if (p.x0 <= p.x1) {
            out.fills_.push_back({s.color, out.rects_.size(), 1});
            out.rects_.push_back({int16_t(p.x0), int16_t(p.y), uint16_t(p.x1 - p.x0 + 1), 1});
        }
    }
    return true;
}

} // namespace rt
