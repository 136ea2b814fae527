#include "screen/unsentpixels.h"

#include <utility>

namespace rt {

namespace {

// Beyond this many rectangles the region becomes its bounding box: merging
// stays cheap however many figures wait.
constexpr int kMostRects = 32;

} // namespace

void UnsentPixels::add(const QRect& r)
{
    if (r.isEmpty())
        return;
    region_ += r;
    if (region_.rectCount() > kMostRects)
        region_ = region_.boundingRect();
}

QRegion UnsentPixels::take() { return std::exchange(region_, QRegion()); }

void appendStretches(const QImage& image, const QRect& rect, std::vector<PixelSpan>& out)
{
    const QRect r = rect & image.rect();
    for (int y = r.top(); y <= r.bottom(); ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(image.constScanLine(y));
        int start = r.left();
        for (int x = r.left() + 1; x <= r.right() + 1; ++x)
            if (x > r.right() || row[x] != row[start]) {
                out.push_back({y, start, x - 1, row[start]});
                start = x;
            }
    }
}

} // namespace rt
