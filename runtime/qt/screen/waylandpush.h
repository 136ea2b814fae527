#pragma once
// Showing a canvas's figures on Wayland before a drawing call returns.
//
// Each picture box gets a surface of its own, a sub-surface of its window's,
// with shared-memory buffers: the changed pixels are copied into a free
// buffer, which is committed at once when the compositor has shown the last
// one, and otherwise by a thread of ours at the compositor's next frame or
// once the picture has stood for half a millisecond, while the program's
// handler runs on. Damage is what changed. Where that cannot be done exactly
// (a widget above the canvas, a scale that does not map one to one, a
// compositor without sub-surfaces) the canvas repaints through Qt as before
// and flushWayland() sends what Qt queued. Internal to the run time; the
// canvas chooses it.
#include <QImage>
#include <QRect>

class QWidget;

namespace rt {

// Shows the changed device pixels of image (the canvas's picture) on the
// canvas's own surface; covered: some widget of the window lies over the
// canvas. False, with nothing of ours left over the canvas, where it must be
// repainted through Qt instead.
bool pushToWayland(QWidget& canvas, const QImage& image, const QRect& changed, bool covered);

// The canvas painted these device pixels of image through Qt: its own
// surface, if it has one, shows them too.
void paintedOnWayland(QWidget& canvas, const QImage& image, const QRect& painted);

// Sends the requests Qt has queued to the compositor; nothing off Wayland.
void flushWayland();

} // namespace rt
