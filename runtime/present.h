#pragma once
// Pushing changed pixels of a canvas to the screen before a drawing call
// returns, without taking any input meanwhile. The hot path of animations.
#include <QRect>

namespace rt {

class Canvas;

// deviceRect is in the canvas image's device pixels.
void presentNow(Canvas& canvas, const QRect& deviceRect);

} // namespace rt
