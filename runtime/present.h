#pragma once
// Pushing changed pixels of a canvas to the screen before a drawing call
// returns, without taking any input meanwhile. The hot path of animations.
#include <QRect>

namespace rt {

class Canvas;

// deviceRect is in the canvas image's device pixels. On X11 the pixels go
// straight to the window (x11present.h); elsewhere, or where that cannot be
// done exactly, the canvas repaints the rectangle at once.
void presentNow(Canvas& canvas, const QRect& deviceRect);

} // namespace rt
