#pragma once
// The spans a figure changed (the rasteriser's, in drawing order) as filled
// rectangles grouped by colour, as one push sends them to an X window: a
// span next to one of its colour in its row widens that one, and a span
// right below one of its place and length lengthens it, so that a filled
// figure becomes a few rectangles and one request per colour. Pure C++.
#include "picturesize.h"
#include "raster.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace rt {

// The most colours that one push sends as rectangles; spans of more go as
// the image's pixels.
inline constexpr std::size_t kSpanColourLimit = 16;

// X's coordinates are 16 bits: a window's pixels lie at 0 .. kLargestX11Coordinate.
inline constexpr int kLargestX11Coordinate = 32767;
// A picture's pixel, wherever a window shows it from its left or top edge
// up to the picture's side, has a 16-bit coordinate.
static_assert(kPictureSideLimit <= kLargestX11Coordinate + 1);

// A filled rectangle in window coordinates, as an X request holds it.
struct SpanRect {
    int16_t x = 0, y = 0;
    uint16_t width = 0, height = 0;
    bool operator==(const SpanRect&) const = default;
};

// Rectangles to fill in one colour, in one request: rects()[first ..
// first + count) of the SpanRects they belong to.
struct ColourRects {
    uint32_t colour = 0;
    std::size_t first = 0, count = 0;
    bool operator==(const ColourRects&) const = default;
};

// What coalesceSpans made, kept by the caller between pushes: its storage
// stays, so that once warm a push allocates nothing.
class SpanRects {
public:
    // In the order they are to be filled.
    const std::vector<ColourRects>& fills() const { return fills_; }
    const std::vector<SpanRect>& rects() const { return rects_; }
    const SpanRect* rectsOf(const ColourRects& f) const { return rects_.data() + f.first; }

private:
    friend bool coalesceSpans(const std::vector<PixelSpan>&, int, int, const PixelRect&, SpanRects&);

    std::vector<ColourRects> fills_;
    std::vector<SpanRect> rects_;
    // Per row of the clip: the rectangle last made or grown there, valid
    // while its stamp is the current colour's.
    std::vector<uint32_t> stamp_, inRow_;
    uint32_t now_ = 0;
};

// The spans moved by (dx, dy) into window coordinates and cut to clip (a
// part of the window, cut in turn to X's coordinates), as rectangles in out.
// Each colour's rectangles go in one fill, the colours in the order they
// were first drawn; where a colour comes again after another (a later
// figure over an earlier one), one fill per span in drawing order instead,
// so that the window ends as the drawing did. False, with out undefined,
// when the spans that meet the clip have more than kSpanColourLimit colours.
// No span, or none that meets the clip, makes no fill.
bool coalesceSpans(const std::vector<PixelSpan>& spans, int dx, int dy, const PixelRect& clip, SpanRects& out);

} // namespace rt
