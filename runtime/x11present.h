#pragma once
// Pushing a canvas's changed pixels straight to its X11 window: one PutImage
// request per visible rectangle, flushed at once. No round trip to the X
// server and none of the widget repaint machinery, so an animation shows
// every figure at the speed the drawing itself allows. Internal to the run
// time; present.cpp chooses it.
#include <QRect>

namespace rt {

class Canvas;

// Sends the device pixels deviceRect of the canvas's image to the X server
// and flushes. False, with nothing sent, where this cannot be done exactly:
// no X11 connection (offscreen, Wayland), a window not shown yet, a
// fractional device pixel ratio, a window whose pixels are not 32-bit RGB.
bool pushToX11(Canvas& canvas, const QRect& deviceRect);

} // namespace rt
