#pragma once
// The pushes' requests on Qt's own xcb connection, where the run time has
// none of its own (the server takes no more clients, or never answers).
// Qt takes the server's events there and hands them to the event loop,
// which does not run while a handler draws: what a window lost meanwhile
// is not known, and the whole of it is taken as lost at most ten times a
// second. Internal to the run time.
#include "screen/x11transport.h"

#include <chrono>
#include <map>
#include <vector>

namespace rt {

class QtConnection final : public X11Transport {
public:
    explicit QtConnection(xcb_connection_t* c) : c_(c) {}

    size_t maxRequestBytes() const override { return size_t(xcb_get_maximum_request_length(c_)) * 4; }
    bool broken() const override { return false; }
    void afterQt() override {} // one connection: its requests come in order
    bool lostSince(xcb_window_t w, uint64_t& seen, QRegion& lost) override;
    xcb_gcontext_t createContext(xcb_window_t w, uint32_t foreground) override;
    void changeForeground(xcb_gcontext_t gc, uint32_t foreground) override;
    void fillRectangles(xcb_window_t w, xcb_gcontext_t gc, const xcb_rectangle_t* rects, size_t n) override;
    void putImage(xcb_window_t w, xcb_gcontext_t gc, uint16_t width, uint16_t rows, int16_t x, int16_t y,
                  uint8_t depth, size_t rowBytes, const uint8_t* const* rowData) override;
    bool flush() override;
    bool flushWhatFits() override { return flush(); }
    bool backlogged() override { return false; }

private:
    xcb_connection_t* c_;
    std::vector<uint8_t> pixels_; // rows that lie apart, put together for one request
    std::map<xcb_window_t, std::chrono::steady_clock::time_point> wholeAt_;
};

} // namespace rt
