#include "screen/x11qtconnection.h"

#include <cstring>

namespace rt {

bool QtConnection::lostSince(xcb_window_t w, uint64_t&, QRegion&)
{
    const auto now = std::chrono::steady_clock::now();
    auto [last, first] = wholeAt_.try_emplace(w, now);
    if (!first && now - last->second < std::chrono::milliseconds(100))
        return false;
    last->second = now;
    return true;
}

xcb_gcontext_t QtConnection::createContext(xcb_window_t w, uint32_t foreground)
{
    const xcb_gcontext_t gc = xcb_generate_id(c_);
    const uint32_t values[] = {foreground, 0}; // no graphics exposures
    xcb_create_gc(c_, gc, w, XCB_GC_FOREGROUND | XCB_GC_GRAPHICS_EXPOSURES, values);
    return gc;
}

void QtConnection::changeForeground(xcb_gcontext_t gc, uint32_t foreground)
{
    xcb_change_gc(c_, gc, XCB_GC_FOREGROUND, &foreground);
}

void QtConnection::fillRectangles(xcb_window_t w, xcb_gcontext_t gc, const xcb_rectangle_t* rects, size_t n)
{
    xcb_poly_fill_rectangle(c_, w, gc, uint32_t(n), rects);
}

void QtConnection::putImage(xcb_window_t w, xcb_gcontext_t gc, uint16_t width, uint16_t rows, int16_t x, int16_t y,
                            uint8_t depth, size_t rowBytes, const uint8_t* const* rowData)
{
    const uint8_t* data = rows ? rowData[0] : nullptr;
    for (int r = 1; r < rows && data; ++r)
        if (rowData[r] != data + size_t(r) * rowBytes)
            data = nullptr;
    if (!data) {
        pixels_.resize(rowBytes * rows);
        for (int r = 0; r < rows; ++r)
            std::memcpy(pixels_.data() + size_t(r) * rowBytes, rowData[r], rowBytes);
        data = pixels_.data();
    }
    // xcb has copied or written the data when this returns.
    xcb_put_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, w, gc, width, rows, x, y, 0, depth, uint32_t(rowBytes * rows), data);
}

bool QtConnection::flush()
{
    xcb_flush(c_);
    return true;
}

} // namespace rt
