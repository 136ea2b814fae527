#pragma once
// Which line last changed each pixel of a picture: a call site's number per
// device pixel (callsites.h), written only for the pixels a figure changed,
// 0 where no line drew (never drawn, or cleared since, or drawn before the
// record began). The pictures keep it from the first time the listing
// opens or a coordinate readout is turned on: until then a figure costs
// nothing more. The memory is taken at the first figure after that which
// changes a pixel: two bytes a pixel of the picture, which
// kPicturePixelLimit caps. Pure C++.
#include "rt/callsites.h"
#include "raster.h"

#include <vector>

namespace rt {

namespace detail {
// Whether the pictures keep their record now; once on, it stays on.
inline bool recordingPixels = false;
inline void startRecordingPixels() { recordingPixels = true; }
// The site of the figure being drawn now, and after it of the latest: what
// the pictures note for the pixels it changes (stepping.h sets it).
inline SiteIndex drawingSite = 0;
} // namespace detail

class PixelRecord {
public:
    enum class Kept { Overlap, Nothing };
    // For a picture of this size; what lies in both of the old and the new
    // stays when asked.
    void resize(int width, int height, Kept kept);
    // These pixels were changed by a figure of this site.
    // The spans lie within the picture (the rasteriser clips them).
    void note(const std::vector<PixelSpan>& changed, SiteIndex site)
    {
        if (changed.empty())
            return;
        if (sites_.empty())
            allocate(site);
        SiteIndex* const all = sites_.data();
        if (!all)
            return;
        for (const PixelSpan& s : changed) {
            SiteIndex* row = all + std::size_t(s.y) * unsigned(width_);
            for (int x = s.left; x <= s.right; ++x)
                row[x] = site;
        }
    }
    void note(int y, int left, int right, SiteIndex site);
    // Every pixel drawn by no line; the memory is given back.
    void clear();

    SiteIndex at(int x, int y) const;
    bool empty() const { return sites_.empty(); }
    int width() const { return width_; }
    int height() const { return height_; }
    // A row's sites, or null while nothing is recorded.
    const SiteIndex* row(int y) const { return sites_.empty() ? nullptr : sites_.data() + std::size_t(y) * width_; }

private:
    void allocate(SiteIndex site);
    int width_ = 0, height_ = 0;
    std::vector<SiteIndex> sites_; // row after row, or empty
};

} // namespace rt
