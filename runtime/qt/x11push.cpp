#include "x11push.h"

#include <QGuiApplication>
#include <QSysInfo>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <vector>
#include <xcb/xcb.h>

namespace rt {

namespace {

// What the run time needs of Qt's connection to the X server: whether a
// window takes our pixels as they are, a graphics context for it, and the
// requests that put changed pixels on it.
class X11Link {
public:
    explicit X11Link(xcb_connection_t* c) : c_(c)
    {
        const xcb_setup_t* setup = xcb_get_setup(c_);
        sameByteOrder_ = setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST
                         && QSysInfo::ByteOrder == QSysInfo::LittleEndian;
        for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f))
            if (f.data->bits_per_pixel == 32 && f.data->scanline_pad == 32)
                depths32_.push_back(f.data->depth);
        maxRequestBytes_ = size_t(xcb_get_maximum_request_length(c_)) * 4;
        runs_.reserve(maxColours);
    }

    // The link of the running application, or null when it is not on X11.
    static X11Link* current()
    {
        static const QGuiApplication* app = nullptr;
        static std::unique_ptr<X11Link> link;
        if (qGuiApp != app) {
            app = qGuiApp;
            link.reset();
            if (auto* x11 = app ? app->nativeInterface<QNativeInterface::QX11Application>() : nullptr)
                if (xcb_connection_t* c = x11->connection())
                    link = std::make_unique<X11Link>(c);
        }
        return link.get();
    }

    struct Target {
        xcb_gcontext_t gc = 0; // 0: the window does not take our pixels
        uint8_t depth = 0;
    };

    // Asks the server once per window (a round trip) whether its visual is
    // 8-bit-per-channel true colour in 32-bit pixels, as in the image.
    Target target(xcb_window_t w)
    {
        auto known = targets_.find(w);
        if (known != targets_.end())
            return known->second;
        Target t;
        xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(c_, xcb_get_geometry(c_, w), nullptr);
        xcb_get_window_attributes_reply_t* attributes =
            xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, w), nullptr);
        if (geometry && attributes && sameByteOrder_
            && std::count(depths32_.begin(), depths32_.end(), geometry->depth) && isRgb32(attributes->visual)) {
            t.depth = geometry->depth;
            t.gc = contextFor(w, t.depth);
        }
        std::free(geometry);
        std::free(attributes);
        targets_[w] = t;
        return t;
    }

    // Shows inside part (window coordinates; the image's pixel (0, 0) lies
    // at origin) the spans drawn, each a filled rectangle. Without spans, or
    // with too many colours, the part of rect goes as the image has it.
    void put(xcb_window_t w, const Target& t, const QImage& image, const std::vector<PixelSpan>& drawn,
             const QRect& rect, const QRect& part, QPoint origin)
    {
        for (Runs& r : runs_)
            r.rects.clear();
        lastColour_ = nullptr;
        overlapping_ = false;
        bool asNoted = !drawn.empty();
        for (auto c = drawn.begin(); c != drawn.end() && asNoted; ++c) {
            const int y = c->y + origin.y(), left = std::max(c->left + origin.x(), part.left()),
                      right = std::min(c->right + origin.x(), part.right());
            if (y >= part.top() && y <= part.bottom() && left <= right)
                asNoted = addRun(c->color, int16_t(left), int16_t(y), uint16_t(right - left + 1));
        }
        if (!asNoted) {
            const QRect pixels = rect.translated(origin) & part;
            if (!pixels.isEmpty())
                putPixels(w, t, image, pixels.translated(-origin), pixels.topLeft());
            return;
        }
        // One request per colour, in the order the colours were first drawn,
        // unless a later colour overlaps an earlier one: then in drawing order.
        const uint32_t mask = t.depth >= 32 ? 0xFFFFFFFFu : (1u << t.depth) - 1;
        const size_t perRequest = (maxRequestBytes_ - 64) / sizeof(xcb_rectangle_t);
        auto fill = [&](uint32_t colour, const xcb_rectangle_t* rects, size_t n) {
            const uint32_t pixel = colour & mask;
            if (pixel != foreground_[t.gc]) {
                xcb_change_gc(c_, t.gc, XCB_GC_FOREGROUND, &pixel);
                foreground_[t.gc] = pixel;
            }
            for (size_t i = 0; i < n; i += perRequest)
                xcb_poly_fill_rectangle(c_, w, t.gc, uint32_t(std::min(perRequest, n - i)), rects + i);
        };
        if (!overlapping_) {
            for (const Runs& r : runs_)
                if (!r.rects.empty())
                    fill(r.colour, r.rects.data(), r.rects.size());
            return;
        }
        for (const PixelSpan& c : drawn) {
            const int y = c.y + origin.y(), left = std::max(c.left + origin.x(), part.left()),
                      right = std::min(c.right + origin.x(), part.right());
            if (y >= part.top() && y <= part.bottom() && left <= right) {
                const xcb_rectangle_t r{int16_t(left), int16_t(y), uint16_t(right - left + 1), 1};
                fill(c.color, &r, 1);
            }
        }
    }

    void flush() { xcb_flush(c_); }

private:
    // The rectangles of one colour; a run right below the last one, at the
    // same place and of the same length, lengthens it.
    struct Runs {
        uint32_t colour;
        std::vector<xcb_rectangle_t> rects;
    };
    static constexpr size_t maxColours = 16;

    // False when there are too many colours to keep apart.
    bool addRun(uint32_t colour, int16_t x, int16_t y, uint16_t length)
    {
        Runs* r = lastColour_;
        if (!r || r->colour != colour) {
            auto same = std::find_if(runs_.begin(), runs_.end(),
                                     [colour](const Runs& c) { return c.colour == colour && !c.rects.empty(); });
            if (same != runs_.end()) {
                overlapping_ = true; // a colour drawn again after another: keep the order
                r = &*same;
            } else {
                auto free = std::find_if(runs_.begin(), runs_.end(), [](const Runs& c) { return c.rects.empty(); });
                if (free == runs_.end()) {
                    if (runs_.size() == maxColours)
                        return false;
                    runs_.push_back({colour, {}});
                    free = runs_.end() - 1;
                }
                free->colour = colour;
                r = &*free;
            }
            lastColour_ = r;
        }
        if (!r->rects.empty()) {
            xcb_rectangle_t& last = r->rects.back();
            if (last.x == x && last.width == length && last.y + last.height == y) {
                ++last.height;
                return true;
            }
        }
        r->rects.push_back({x, y, length, 1});
        return true;
    }

    // The pixels of source as they are, in requests the server takes.
    void putPixels(xcb_window_t w, const Target& t, const QImage& image, const QRect& source, QPoint at)
    {
        const size_t rowBytes = size_t(source.width()) * 4;
        const int rowsPerRequest = int(std::max<size_t>(1, (maxRequestBytes_ - 64) / rowBytes));
        for (int y = source.top(); y <= source.bottom(); y += rowsPerRequest) {
            const int rows = std::min(rowsPerRequest, source.bottom() + 1 - y);
            pixels_.resize(rowBytes * rows);
            for (int r = 0; r < rows; ++r)
                std::memcpy(pixels_.data() + r * rowBytes, image.constScanLine(y + r) + source.x() * 4, rowBytes);
            // xcb has copied or written the data when this returns.
            xcb_put_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, w, t.gc, uint16_t(source.width()), uint16_t(rows),
                          int16_t(at.x()), int16_t(at.y() + (y - source.top())), 0, t.depth,
                          uint32_t(rowBytes * rows), pixels_.data());
        }
    }

    bool isRgb32(xcb_visualid_t visual) const
    {
        for (auto s = xcb_setup_roots_iterator(xcb_get_setup(c_)); s.rem; xcb_screen_next(&s))
            for (auto d = xcb_screen_allowed_depths_iterator(s.data); d.rem; xcb_depth_next(&d))
                for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v))
                    if (v.data->visual_id == visual)
                        return (v.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR
                                || v.data->_class == XCB_VISUAL_CLASS_DIRECT_COLOR)
                               && v.data->red_mask == 0xFF0000 && v.data->green_mask == 0xFF00
                               && v.data->blue_mask == 0xFF;
        return false;
    }

    // One graphics context per depth serves every window of that depth.
    xcb_gcontext_t contextFor(xcb_window_t w, uint8_t depth)
    {
        xcb_gcontext_t& gc = contexts_[depth];
        if (!gc) {
            gc = xcb_generate_id(c_);
            const uint32_t noExposures = 0;
            xcb_create_gc(c_, gc, w, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
            foreground_[gc] = 0; // the protocol's default
        }
        return gc;
    }

    xcb_connection_t* c_;
    bool sameByteOrder_ = false;
    std::vector<uint8_t> depths32_;
    size_t maxRequestBytes_ = 0;
    std::map<xcb_window_t, Target> targets_;
    std::map<uint8_t, xcb_gcontext_t> contexts_;
    std::map<xcb_gcontext_t, uint32_t> foreground_;
    std::vector<Runs> runs_; // reserved once: lastColour_ points into it
    Runs* lastColour_ = nullptr;
    bool overlapping_ = false;
    std::vector<uint8_t> pixels_;
};

} // namespace

bool pushToX11(const X11Target& target, const QImage& image, const QRect& changed,
               const std::vector<PixelSpan>& drawn)
{
    X11Link* link = X11Link::current();
    if (!link)
        return false;
    const xcb_window_t window = xcb_window_t(target.window);
    const X11Link::Target t = link->target(window);
    if (!t.gc)
        return false;
    const QRect rect = changed & image.rect();
    const QRect reach = (drawn.empty() ? rect : image.rect()).translated(target.origin);
    for (const QRect& visible : target.visible) {
        const QRect part = visible & reach;
        if (!part.isEmpty())
            link->put(window, t, image, drawn, rect, part, target.origin);
    }
    link->flush();
    return true;
}

} // namespace rt
