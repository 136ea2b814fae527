#pragma once
// Pushing a figure's pixels straight to an X11 window, flushed at once.
//
// The contract, for every caller: each stretch of pixels that a figure
// changed (the spans the rasteriser noted, in drawing order) goes to the
// window in filled rectangles of its colour (coalesceSpans, spanrects.h),
// a few bytes instead of four a pixel; without spans, the changed
// rectangle goes as the image holds it. Only what lies inside the visible
// region is sent. A push is one write to the X server, made before it
// returns, with no round trip, no widget repaint and no event processing,
// so an animation shows every figure when its drawing call returns (over a
// network link slower than the figures come, the canvas lets those queued
// behind a full socket merge: WhenFull). The requests go on a connection of
// the run time's own, straight to its socket (x11wire.h); what Qt sent to
// the window on its own connection before is made to arrive first, by one
// round trip there when the event loop ran since the last push (afterQt).
//
// What the window lost meanwhile is repaired by the same push: the X
// server reports every part of the window that another window uncovered
// (Expose events, read on that connection by a thread of its own, since Qt
// takes no events while a handler runs), and the next push to the window
// sends those parts as the image holds them, before the figure. The first
// push to a window sends its whole visible part so. On a composited
// desktop the server keeps covered windows whole and reports nothing.
// Our connection goes to the display Qt opened; where none can be had
// within a short wait (the server takes no more clients, or never
// answers), or the one had reaches another X server than Qt's, the
// requests go on Qt's connection and the whole visible part goes again at
// most ten times a second (x11qtconnection.h). Internal to the run time;
// the canvas chooses it.
#include "raster.h"
#include "screen/unsentpixels.h"

#include <QImage>
#include <QRect>
#include <QRegion>
#include <vector>

namespace rt {

struct X11Target {
    unsigned long window = 0; // the native window the image is shown in
    QPoint origin;            // where the image's pixel (0, 0) lies in it, in device pixels
    QRegion visible;          // the part of the window the image may cover, in device pixels
    // How far the pushes to this target have taken in the window's losses;
    // kept by pushToX11, 0 before the first push.
    uint64_t lossesSeen = 0;
    // Qt may have drawn on the window since the last push (the event loop
    // ran): what it sent reaches the server before this push.
    bool afterQt = true;
    // Changed while the link was full (WhenFull::Merge), not yet sent.
    UnsentPixels unsent;
};

// What a push does when the link to the X server takes no more for now.
enum class WhenFull {
    Wait,  // waits until all of it is written, as ever
    Merge, // leaves the rest to be written by the pushes that follow; while
           // some is left, their changes go into the target's unsent pixels
};

// Whether a push repairs what the window lost since the last one.
enum class Losses {
    Repaired, // first sends them as the image holds them
    Left,     // sends only the figure: the caller repairs them with pixels
              // of its own (takeX11Losses), and those that come meanwhile
              // stay for its next take
};

// Sends what changed in image since the last push (changed: the pixels
// whose value changed; spans: those pixels as the rasteriser noted them)
// and, unless told otherwise, what the window lost since, to the target,
// and flushes. False, with nothing sent, where this cannot be done exactly:
// the application is not on X11, or the window's visual is not true colour
// in pixels of 16 or 32 bits. Where its channels are not the image's
// 8-8-8, the colours are converted to them (fewer bits keep the top ones).
//
// With WhenFull::Merge, on a link that is slower than the figures come (X
// over a network), a push that finds the socket still full of what came
// before sends nothing: what it changed joins the target's unsent pixels,
// and the first push that finds the socket free sends them before its own
// figure, as the image holds them then. The caller sees to it that a push
// with WhenFull::Wait follows once no more figures come, while the target
// has unsent pixels. On a link that keeps up, the socket is never full and
// nothing changes.
bool pushToX11(X11Target& target, const QImage& image, const QRect& changed, const std::vector<PixelSpan>& spans,
               WhenFull whenFull = WhenFull::Wait, Losses losses = Losses::Repaired);

// What the window lost since the target's last push (at the first push, all
// of its visible part) and its unsent pixels, in window coordinates, taken
// from the pushes: for a caller that repairs it with other pixels than the
// image's. Empty where pushToX11 would send nothing.
QRegion takeX11Losses(X11Target& target);

} // namespace rt
