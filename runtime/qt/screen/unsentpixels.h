#pragma once
// What a window is still to be sent of its picture while the X server's
// link is full: the places that figures changed meanwhile, merged. They go
// later as one update of their latest state, read from the picture, which
// is what the screen would have shown next anyway: on a slow link the
// figures queued behind a full socket cost one update instead of one
// each, and no figure that could have been seen is skipped. Internal to
// the run time (x11push.cpp).
#include "raster.h"

#include <QImage>
#include <QRect>
#include <QRegion>
#include <vector>

namespace rt {

class UnsentPixels {
public:
    bool empty() const { return region_.isEmpty(); }
    // Adds a changed rectangle (window coordinates).
    void add(const QRect& r);
    // What is unsent, now to be sent; empty afterwards.
    QRegion take();

private:
    QRegion region_;
};

// The pixels of image inside rect as the stretches of one colour that its
// rows are made of, row by row, left to right: what a push sends as filled
// rectangles.
void appendStretches(const QImage& image, const QRect& rect, std::vector<PixelSpan>& out);

} // namespace rt
