#pragma once
// Pushing a figure's pixels straight to an X11 window, flushed at once.
//
// The contract, for every caller: each stretch of one colour that a figure
// set (the spans the rasteriser noted, in drawing order) goes to the window
// as a filled rectangle, a few bytes instead of four a pixel; without spans,
// the changed rectangle goes as the image holds it. Only what lies inside
// the visible region is sent. There is no round trip to the X server, no
// widget repaint and no event processing, so an animation shows every
// figure when its drawing call returns. A figure goes whole, not only its
// changed pixels, so it also redraws what a window that covered it took
// away. Internal to the run time; the canvas chooses it.
#include "raster.h"

#include <QImage>
#include <QRect>
#include <QRegion>
#include <vector>

namespace rt {

struct X11Target {
    unsigned long window = 0; // the native window the image is shown in
    QPoint origin;            // where the image's pixel (0, 0) lies in it, in device pixels
    QRegion visible;          // the part of the window the image may cover, in device pixels
};

// Sends the figure drawn into image (changed: the pixels whose value
// changed; drawn: its spans) to the target and flushes. False, with nothing
// sent, where this cannot be done exactly: the application is not on X11,
// or the window's pixels are not 32-bit RGB as the image's are.
bool pushToX11(const X11Target& target, const QImage& image, const QRect& changed,
               const std::vector<PixelSpan>& drawn);

} // namespace rt
