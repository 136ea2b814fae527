#include "screen/x11format.h"

#include <QSysInfo>
#include <cstdlib>
#include <cstring>

namespace rt {

void X11Format::convert(const uint32_t* from, int width, uint8_t* to) const
{
    uint32_t last = ~from[0], p = 0;
    for (int x = 0; x < width; ++x) {
        if (from[x] != last) {
            last = from[x];
            p = pixel(last);
        }
        if (bitsPerPixel == 16) {
            const uint16_t half = uint16_t(p);
            std::memcpy(to + 2 * x, &half, 2);
        } else {
            std::memcpy(to + 4 * x, &p, 4);
        }
    }
}

X11Formats::X11Formats(xcb_connection_t* qt) : c_(qt)
{
    const xcb_setup_t* setup = xcb_get_setup(c_);
    sameByteOrder_ =
        setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST && QSysInfo::ByteOrder == QSysInfo::LittleEndian;
    for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f))
        if ((f.data->bits_per_pixel == 32 || f.data->bits_per_pixel == 16) && f.data->scanline_pad == 32)
            bitsPerPixel_[f.data->depth] = f.data->bits_per_pixel;
}

X11Format X11Formats::lookUp(xcb_window_t w)
{
    auto known = known_.find(w);
    if (known != known_.end())
        return known->second;
    X11Format f;
    xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(c_, xcb_get_geometry(c_, w), nullptr);
    xcb_get_window_attributes_reply_t* attributes =
        xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, w), nullptr);
    const auto format = geometry ? bitsPerPixel_.find(geometry->depth) : bitsPerPixel_.end();
    if (attributes && sameByteOrder_ && format != bitsPerPixel_.end()
        && describe(attributes->visual, format->second, f)) {
        f.depth = geometry->depth;
        f.bitsPerPixel = format->second;
    }
    std::free(geometry);
    std::free(attributes);
    known_[w] = f;
    return f;
}

// Whether visual is true colour (or direct colour, as X servers set it up),
// each channel one run of 1 to 16 bits within bitsPerPixel; its channels go
// to f.
bool X11Formats::describe(xcb_visualid_t visual, uint8_t bitsPerPixel, X11Format& f) const
{
    auto channel = [bitsPerPixel](uint32_t mask, X11Format::Channel& c) {
        if (mask == 0)
            return false;
        c.shift = uint8_t(__builtin_ctz(mask));
        c.bits = uint8_t(__builtin_popcount(mask));
        return c.bits <= 16 && c.shift + c.bits <= bitsPerPixel && (mask >> c.shift) == (1u << c.bits) - 1;
    };
    for (auto s = xcb_setup_roots_iterator(xcb_get_setup(c_)); s.rem; xcb_screen_next(&s))
        for (auto d = xcb_screen_allowed_depths_iterator(s.data); d.rem; xcb_depth_next(&d))
            for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v))
                if (v.data->visual_id == visual) {
                    if (v.data->_class != XCB_VISUAL_CLASS_TRUE_COLOR && v.data->_class != XCB_VISUAL_CLASS_DIRECT_COLOR)
                        return false;
                    if (!channel(v.data->red_mask, f.red) || !channel(v.data->green_mask, f.green)
                        || !channel(v.data->blue_mask, f.blue))
                        return false;
                    f.asImage = bitsPerPixel == 32 && v.data->red_mask == 0xFF0000 && v.data->green_mask == 0xFF00
                                && v.data->blue_mask == 0xFF;
                    return true;
                }
    return false;
}

} // namespace rt
