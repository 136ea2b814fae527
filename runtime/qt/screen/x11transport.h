#pragma once
// How the requests of a push reach the X server, and what the server says
// a window lost meanwhile: on a connection of the run time's own (Wire,
// x11wire.h) or, where none can be had, on Qt's (QtConnection,
// x11qtconnection.h). The pushes (x11push.cpp) go through this alone.
// Internal to the run time.
#include <QRegion>
#include <cstddef>
#include <cstdint>
#include <xcb/xcb.h>

namespace rt {

class X11Transport {
public:
    virtual ~X11Transport() = default;

    // The largest request the server takes, in bytes.
    virtual size_t maxRequestBytes() const = 0;
    // Whether the connection is lost: nothing more can be sent.
    virtual bool broken() const = 0;

    // Before the first request of a push that follows Qt's drawing on a
    // window: what Qt sent on its own connection before reaches the server
    // first.
    virtual void afterQt() = 0;

    // Adds to lost the parts of w that the server reports exposed since
    // seen (kept by the caller, 0 at first); true when all of the window is
    // to be taken as lost: at the first push, or when its exposures are not
    // known.
    virtual bool lostSince(xcb_window_t w, uint64_t& seen, QRegion& lost) = 0;

    // A new graphics context for the drawables of w's depth, of that
    // foreground, with no graphics exposures; 0 when no id is left.
    virtual xcb_gcontext_t createContext(xcb_window_t w, uint32_t foreground) = 0;
    virtual void changeForeground(xcb_gcontext_t gc, uint32_t foreground) = 0;
    // Fills n rectangles, no more than a request of maxRequestBytes() holds.
    virtual void fillRectangles(xcb_window_t w, xcb_gcontext_t gc, const xcb_rectangle_t* rects, size_t n) = 0;
    // rows × width pixels of the window's format at (x, y), each row of
    // rowBytes (a multiple of 4) taken from rowData[r]; no more than a
    // request of maxRequestBytes() holds.
    virtual void putImage(xcb_window_t w, xcb_gcontext_t gc, uint16_t width, uint16_t rows, int16_t x, int16_t y,
                          uint8_t depth, size_t rowBytes, const uint8_t* const* rowData) = 0;

    // Sends the requests made since, waiting while the link takes no more;
    // false when the connection is broken.
    virtual bool flush() = 0;
    // The same, but where the link is slower than the figures come (X over
    // a network), only what it takes within a moment: the rest goes with
    // the flushes that follow.
    virtual bool flushWhatFits() = 0;
    // Whether what earlier flushes sent still waits for room in the link.
    virtual bool backlogged() = 0;
};

} // namespace rt
