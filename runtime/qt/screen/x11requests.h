#pragma once
// The requests of a push as X protocol bytes in the client's byte order, in
// one buffer that one write sends: what Wire writes to its socket.
// Internal to the run time.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>
#include <xcb/xcb.h>

namespace rt {

class X11Requests {
public:
    bool empty() const { return size_ == 0; }
    const uint8_t* data() const { return bytes_.data(); }
    size_t size() const { return size_; }
    // How many requests have been made in all; it only grows.
    uint64_t count() const { return count_; }
    void clear() { size_ = 0; }

    void selectExposures(xcb_window_t w)
    {
        header(XCB_CHANGE_WINDOW_ATTRIBUTES, 0, 4);
        word(w);
        word(XCB_CW_EVENT_MASK);
        word(XCB_EVENT_MASK_EXPOSURE);
    }
    void createContext(xcb_gcontext_t gc, xcb_drawable_t d, uint32_t foreground)
    {
        header(XCB_CREATE_GC, 0, 6);
        word(gc);
        word(d);
        word(XCB_GC_FOREGROUND | XCB_GC_GRAPHICS_EXPOSURES);
        word(foreground);
        word(0); // no graphics exposures
    }
    void changeForeground(xcb_gcontext_t gc, uint32_t foreground)
    {
        header(XCB_CHANGE_GC, 0, 4);
        word(gc);
        word(XCB_GC_FOREGROUND);
        word(foreground);
    }
    // As many as one request holds: the caller splits.
    void fillRectangles(xcb_drawable_t d, xcb_gcontext_t gc, const xcb_rectangle_t* rects, size_t n)
    {
        header(XCB_POLY_FILL_RECTANGLE, 0, uint16_t(3 + 2 * n));
        word(d);
        word(gc);
        append(rects, n * sizeof(xcb_rectangle_t));
    }
    // rows × width pixels, each row of rowBytes (a multiple of 4) taken
    // from its own place.
    void putImage(xcb_drawable_t d, xcb_gcontext_t gc, uint16_t width, uint16_t rows, int16_t x, int16_t y,
                  uint8_t depth, size_t rowBytes, const uint8_t* const* rowData)
    {
        header(XCB_PUT_IMAGE, XCB_IMAGE_FORMAT_Z_PIXMAP, uint16_t(6 + rowBytes / 4 * rows));
        word(d);
        word(gc);
        half(width);
        half(rows);
        half(uint16_t(x));
        half(uint16_t(y));
        const uint8_t tail[4] = {0, depth, 0, 0}; // left pad, depth, unused
        append(tail, 4);
        for (int r = 0; r < rows; ++r)
            append(rowData[r], rowBytes);
    }

private:
    void header(uint8_t opcode, uint8_t data, uint16_t words)
    {
        const uint8_t h[2] = {opcode, data};
        append(h, 2);
        half(words);
        ++count_;
    }
    void word(uint32_t v) { append(&v, 4); }
    void half(uint16_t v) { append(&v, 2); }
    void append(const void* p, size_t n)
    {
        if (size_ + n > bytes_.size())
            bytes_.resize(std::max(2 * bytes_.size(), size_ + n));
        std::memcpy(bytes_.data() + size_, p, n);
        size_ += n;
    }

    std::vector<uint8_t> bytes_; // grows, never shrinks: no allocation once warm
    size_t size_ = 0;            // of it in use
    uint64_t count_ = 0;
};

} // namespace rt
