#include "screen/overlayspans.h"

#include "screen/overlaypixel.h"

#include <algorithm>

namespace rt {

void OverlaySpans::index(const QImage& overlay)
{
    indexed_ = overlay.cacheKey();
    runs_.assign(size_t(overlay.height()), {});
    for (int y = 0; y < overlay.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(overlay.constScanLine(y));
        for (int x = 0; x < overlay.width();) {
            if (qAlpha(row[x]) == 0) {
                ++x;
                continue;
            }
            const int from = x;
            while (x < overlay.width() && qAlpha(row[x]) != 0)
                ++x;
            runs_[size_t(y)].push_back({from, x - 1});
        }
    }
}

bool OverlaySpans::compose(const QImage& image, const QImage& overlay, const std::vector<PixelSpan>& drawn,
                           std::vector<PixelSpan>& out)
{
    if (overlay.cacheKey() != indexed_ || runs_.size() != size_t(overlay.height()))
        index(overlay);
    out.clear();
    // One group per colour: a push sends each colour once, and these never
    // cover one pixel in two colours, so their order within a group is free.
    uint32_t colours[kSpanColourLimit];
    size_t count = 0;
    for (auto& g : groups_)
        g.clear();
    const int height = std::min(image.height(), overlay.height());
    const int width = std::min(image.width(), overlay.width());
    for (const PixelSpan& s : drawn) {
        if (s.y < 0 || s.y >= height)
            continue;
        const QRgb* o = reinterpret_cast<const QRgb*>(overlay.constScanLine(s.y));
        const QRgb* u = reinterpret_cast<const QRgb*>(image.constScanLine(s.y));
        for (const auto& [from, to] : runs_[size_t(s.y)]) {
            const int left = std::max({from, s.left, 0}), right = std::min({to, s.right, width - 1});
            for (int x = left; x <= right;) {
                const uint32_t c = overlaid(o[x], u[x]);
                const int start = x;
                for (++x; x <= right && overlaid(o[x], u[x]) == c;)
                    ++x;
                size_t g = size_t(std::find(colours, colours + count, c) - colours);
                if (g == count) {
                    if (count == kSpanColourLimit)
                        return false;
                    colours[count++] = c;
                }
                groups_[g].push_back({s.y, start, x - 1, c});
            }
        }
    }
    for (size_t g = 0; g < count; ++g)
        out.insert(out.end(), groups_[g].begin(), groups_[g].end());
    return true;
}

} // namespace rt
