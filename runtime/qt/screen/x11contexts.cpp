#include "screen/x11contexts.h"

namespace rt {

xcb_gcontext_t X11Contexts::plain(xcb_window_t w, uint8_t depth)
{
    OfDepth& all = ofDepth(depth);
    if (!all.plain)
        all.plain = transport_.createContext(w, 0);
    return all.plain;
}

xcb_gcontext_t X11Contexts::coloured(xcb_window_t w, uint8_t depth, uint32_t pixel)
{
    OfDepth& all = ofDepth(depth);
    ++all.clock;
    OfDepth::Coloured* oldest = &all.coloured[0];
    for (OfDepth::Coloured& c : all.coloured) {
        if (c.gc && c.pixel == pixel) {
            c.used = all.clock;
            return c.gc;
        }
        if (c.used < oldest->used)
            oldest = &c;
    }
    oldest->used = all.clock;
    oldest->pixel = pixel;
    if (!oldest->gc && (oldest->gc = transport_.createContext(w, pixel)))
        return oldest->gc;
    if (!oldest->gc) { // no id left: the one for images, coloured anew each time
        oldest->pixel = ~pixel;
        oldest->used = 0;
        const xcb_gcontext_t gc = plain(w, depth);
        transport_.changeForeground(gc, pixel);
        return gc;
    }
    transport_.changeForeground(oldest->gc, pixel);
    return oldest->gc;
}

} // namespace rt
