#pragma once
// Pushing the figures drawn on a canvas straight to its X11 window, flushed
// at once: each stretch of one colour a figure set goes as a filled
// rectangle, a few bytes instead of four a pixel. No round trip to the X
// server and none of the widget repaint machinery, so an animation shows
// every figure at the speed the drawing itself allows. Internal to the run
// time; present.cpp chooses it.
#include "raster.h"

#include <QRect>
#include <vector>

namespace rt {

class Canvas;

// Sends drawn, the spans of the figures in the canvas image's device pixels
// (none: deviceRect as the image has it), to the X server and flushes;
// ratio is the canvas's device pixel ratio. False, with nothing sent, where
// this cannot be done exactly: no X11 connection (offscreen,
// Wayland), a window not exposed, a fractional device pixel ratio, a window
// whose pixels are not 32-bit RGB.
bool pushToX11(Canvas& canvas, const QRect& deviceRect, const std::vector<PixelSpan>& drawn, double ratio);

} // namespace rt
