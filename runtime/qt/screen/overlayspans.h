#pragma once
// What an overlay puts over a figure, for pushing past Qt after the
// figure's own spans: where they meet the overlay's pixels, runs of the
// composed colour. A grid line across a figure of one colour is one colour
// all along, so the grid over a figure goes as a few filled rectangles.
// Internal to the run time.
#include "raster.h"
#include "spanrects.h"

#include <QImage>
#include <utility>
#include <vector>

namespace rt {

class OverlaySpans {
public:
    // The spans to show over the figure drawn (in image, with overlay over
    // it, both at the same device size), grouped by colour, so that a push
    // sends each colour once; no two of them cover one pixel in different
    // colours.
    // False when they have more colours than a push sends as rectangles
    // (kSpanColourLimit): then only pixels do.
    bool compose(const QImage& image, const QImage& overlay, const std::vector<PixelSpan>& drawn,
                 std::vector<PixelSpan>& out);

private:
    void index(const QImage& overlay);

    qint64 indexed_ = 0; // the overlay picture the runs are of
    std::vector<std::vector<std::pair<int, int>>> runs_; // per row: the stretches that are not transparent
    std::vector<PixelSpan> groups_[kSpanColourLimit];           // scratch: the spans of each colour
};

} // namespace rt
