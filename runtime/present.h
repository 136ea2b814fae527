#pragma once
// Pushing changed pixels of a canvas to the screen before a drawing call
// returns, without taking any input meanwhile. The hot path of animations.
#include "raster.h"

#include <QRect>
#include <vector>

namespace rt {

class Canvas;

// deviceRect holds the pixels that changed, in the canvas image's device
// pixels; drawn, the spans of the figures, in order (none: deviceRect as
// the image has it). On X11 the figures go straight to the window
// (x11present.h); elsewhere, or where that cannot be done exactly, the
// canvas repaints deviceRect at once.
void presentNow(Canvas& canvas, const QRect& deviceRect, const std::vector<PixelSpan>& drawn);

} // namespace rt
