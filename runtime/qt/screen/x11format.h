#pragma once
// How an X window takes pixels: whether its visual is true colour in
// pixels of 16 or 32 bits, and where the image's channels lie in them;
// asked of the server on Qt's connection once per window. Internal to the
// run time.
#include <cstddef>
#include <cstdint>
#include <map>
#include <xcb/xcb.h>

namespace rt {

struct X11Format {
    // Where a channel of the image's colours lies in the window's pixels.
    struct Channel {
        uint8_t shift = 0, bits = 8;

        // The image's 8-bit value v at this channel's precision and place:
        // fewer bits keep the top ones, more repeat the top ones below.
        uint32_t of(uint32_t v) const
        {
            const uint32_t wide = bits <= 8 ? v >> (8 - bits) : (v << (bits - 8)) | (v >> (16 - bits));
            return wide << shift;
        }
    };

    uint8_t depth = 0; // 0: the window does not take our pixels
    uint8_t bitsPerPixel = 32;
    bool asImage = true; // its pixels are the image's: 8-8-8 in 32 bits
    Channel red{16}, green{8}, blue{0};

    // The window's pixel for the image's 0xAARRGGBB.
    uint32_t pixel(uint32_t colour) const
    {
        if (asImage)
            return colour & (depth >= 32 ? 0xFFFFFFFFu : (1u << depth) - 1);
        return red.of(colour >> 16 & 0xFF) | green.of(colour >> 8 & 0xFF) | blue.of(colour & 0xFF);
    }
    // The bytes of a row of width pixels in a request.
    size_t rowBytes(int width) const { return (size_t(width) * bitsPerPixel / 8 + 3) & ~size_t(3); }
    // A row of the image's pixels as the window's, in the client's byte
    // order (the server's: only such windows take our pixels).
    void convert(const uint32_t* from, int width, uint8_t* to) const;
};

class X11Formats {
public:
    explicit X11Formats(xcb_connection_t* qt);

    // w's format; a round trip the first time w is asked for.
    X11Format of(xcb_window_t w)
    {
        if (w != lastWindow_) {
            lastWindow_ = w;
            last_ = lookUp(w);
        }
        return last_;
    }

private:
    X11Format lookUp(xcb_window_t w);
    bool describe(xcb_visualid_t visual, uint8_t bitsPerPixel, X11Format& f) const;

    xcb_connection_t* c_;
    bool sameByteOrder_ = false;
    std::map<uint8_t, uint8_t> bitsPerPixel_; // of the depths whose pixels are 16 or 32 bits
    std::map<xcb_window_t, X11Format> known_;
    xcb_window_t lastWindow_ = 0;
    X11Format last_;
};

} // namespace rt
