#pragma once
// The graphics contexts of the pushes. They serve every window of their
// depth: one for images, then one per foreground pixel for the last few
// colours, so that an animation of a few colours changes none. Internal to
// the run time.
#include "screen/x11transport.h"

#include <map>

namespace rt {

class X11Contexts {
public:
    explicit X11Contexts(X11Transport& transport) : transport_(transport) {}

    // The one for images on drawables of depth (w one of them).
    xcb_gcontext_t plain(xcb_window_t w, uint8_t depth);
    // One whose foreground is pixel.
    xcb_gcontext_t coloured(xcb_window_t w, uint8_t depth, uint32_t pixel);

private:
    struct OfDepth {
        xcb_gcontext_t plain = 0;
        struct Coloured {
            xcb_gcontext_t gc = 0;
            uint32_t pixel = 0;
            uint64_t used = 0;
        } coloured[8];
        uint64_t clock = 0;
    };

    OfDepth& ofDepth(uint8_t depth)
    {
        if (!last_ || depth != lastDepth_) {
            lastDepth_ = depth;
            last_ = &all_[depth]; // map nodes stay put
        }
        return *last_;
    }

    X11Transport& transport_;
    std::map<uint8_t, OfDepth> all_;
    uint8_t lastDepth_ = 0;
    OfDepth* last_ = nullptr;
};

} // namespace rt
