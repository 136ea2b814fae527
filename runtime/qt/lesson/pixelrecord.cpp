#include "pixelrecord.h"

#include <algorithm>

namespace rt {

void PixelRecord::resize(int width, int height, Kept kept)
{
    if (width == width_ && height == height_ && kept == Kept::Overlap)
        return;
    std::vector<SiteIndex> next;
    if (!sites_.empty() && kept == Kept::Overlap) {
        next.assign(std::size_t(width) * height, 0);
        const int w = std::min(width, width_), h = std::min(height, height_);
        for (int y = 0; y < h; ++y)
            std::copy_n(sites_.data() + std::size_t(y) * width_, w, next.data() + std::size_t(y) * width);
    }
    sites_ = std::move(next);
    width_ = width;
    height_ = height;
}

void PixelRecord::note(int y, int left, int right, SiteIndex site)
{
    if (y < 0 || y >= height_)
        return;
    left = std::max(left, 0);
    right = std::min(right, width_ - 1);
    if (left > right)
        return;
    if (sites_.empty()) {
        if (site == 0)
            return; // nothing drawn by a line yet, and nothing now
        sites_.assign(std::size_t(width_) * height_, 0);
    }
    std::fill_n(sites_.data() + std::size_t(y) * width_ + left, right - left + 1, site);
}

void PixelRecord::allocate(SiteIndex site)
{
    if (site != 0) // nothing drawn by a line yet, and nothing now: no memory yet
        sites_.assign(std::size_t(width_) * height_, 0);
}

void PixelRecord::clear() { std::vector<SiteIndex>().swap(sites_); }

SiteIndex PixelRecord::at(int x, int y) const
{
    if (sites_.empty() || x < 0 || y < 0 || x >= width_ || y >= height_)
        return 0;
    return sites_[std::size_t(y) * width_ + x];
}

} // namespace rt
