#pragma once
// Where a canvas lies on the screen, as Qt placed it: what its presenters
// (presenter.h) need of it, looked up once for every layout epoch.
// Internal to the run time.
#include <QPoint>
#include <QRect>
#include <QRegion>

class QWidget;

namespace rt {

struct ScreenPlace {
    double ratio = 1; // device pixels to a logical pixel
    // The native window the canvas is drawn in, where its device pixels
    // map one to one onto the window's (a whole-number ratio) and the
    // window is exposed; else 0.
    unsigned long window = 0;
    QPoint origin;        // where the picture's pixel (0, 0) lies in it, in device pixels
    QRegion visible;      // the part of it that no other widget covers and the picture may, in device pixels
    bool covered = false; // some other widget of the top-level window lies over part of the canvas
};

// Where canvas lies now, at this device pixel ratio.
ScreenPlace placeOnScreen(const QWidget& canvas, double ratio);

// The logical rectangle that covers the device pixels.
QRect logicalCover(const QRect& device, double ratio);

} // namespace rt
