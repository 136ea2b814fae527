#include "x11push.h"

#include <QGuiApplication>
#include <QSysInfo>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <sys/socket.h>
#include <thread>
#include <vector>
#include <xcb/xcb.h>

namespace rt {

namespace {

// The parts of our windows that the X server reports exposed, as it sends
// them, on a connection of our own: Qt's connection hands its events to the
// event loop, which does not run while a handler draws. A thread waits for
// them; a push asks what came since it last asked.
class ExposureWatch {
public:
    // A watch on the server that app talks to, or null.
    static std::unique_ptr<ExposureWatch> open(xcb_connection_t* app)
    {
        xcb_connection_t* c = xcb_connect(nullptr, nullptr); // $DISPLAY, as Qt opens it unless told otherwise
        if (xcb_connection_has_error(c) || !sameServer(app, c)) {
            xcb_disconnect(c);
            return nullptr;
        }
        return std::unique_ptr<ExposureWatch>(new ExposureWatch(c));
    }

    ~ExposureWatch()
    {
        // Ends the thread's wait: the connection reads as closed.
        ::shutdown(xcb_get_file_descriptor(c_), SHUT_RDWR);
        thread_.join();
        xcb_disconnect(c_);
    }

    // How many exposures have come so far; it only grows.
    uint64_t count() const { return count_.load(std::memory_order_acquire); }

    // Starts watching w, if not yet; returns once the server is reporting.
    void watch(xcb_window_t w)
    {
        if (!watched_.insert(w).second)
            return;
        const uint32_t mask = XCB_EVENT_MASK_EXPOSURE;
        xcb_change_window_attributes(c_, w, XCB_CW_EVENT_MASK, &mask);
        std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr)); // a round trip
    }

    // The parts of w exposed after the first `seen` exposures, added to
    // lost; false when they are no longer all known. seen becomes count().
    bool since(xcb_window_t w, uint64_t& seen, QRegion& lost)
    {
        std::lock_guard<std::mutex> lock(m_);
        const bool known = log_.empty() ? seen + 1 >= next_ : seen + 1 >= log_.front().n;
        if (known)
            for (const Exposed& e : log_)
                if (e.n > seen && e.window == w)
                    lost += e.rect;
        seen = next_ - 1;
        return known;
    }

private:
    explicit ExposureWatch(xcb_connection_t* c) : c_(c), thread_([this] { run(); }) {}

    static bool sameServer(xcb_connection_t* a, xcb_connection_t* b)
    {
        auto ra = xcb_setup_roots_iterator(xcb_get_setup(a)), rb = xcb_setup_roots_iterator(xcb_get_setup(b));
        if (ra.rem != rb.rem)
            return false;
        for (; ra.rem; xcb_screen_next(&ra), xcb_screen_next(&rb))
            if (ra.data->root != rb.data->root || ra.data->width_in_pixels != rb.data->width_in_pixels
                || ra.data->height_in_pixels != rb.data->height_in_pixels)
                return false;
        return true;
    }

    void run()
    {
        while (xcb_generic_event_t* e = xcb_wait_for_event(c_)) {
            if ((e->response_type & 0x7F) == XCB_EXPOSE) {
                auto* x = reinterpret_cast<xcb_expose_event_t*>(e);
                std::lock_guard<std::mutex> lock(m_);
                if (log_.size() == kKept)
                    log_.pop_front();
                log_.push_back({next_++, x->window, QRect(x->x, x->y, x->width, x->height)});
                count_.store(next_ - 1, std::memory_order_release);
            }
            std::free(e); // errors too: a window of ours that is gone
        }
    }

    struct Exposed {
        uint64_t n; // 1, 2, ... in the order they came
        xcb_window_t window;
        QRect rect;
    };
    static constexpr size_t kKept = 256;

    xcb_connection_t* c_;
    std::mutex m_;
    std::deque<Exposed> log_; // the last kKept exposures
    uint64_t next_ = 1;
    std::atomic<uint64_t> count_{0};
    std::set<xcb_window_t> watched_; // the pushing thread's
    std::thread thread_;             // last: it starts once the rest is there
};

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

    // Adds to lost the parts of w exposed since seen (kept by the caller, 0
    // at first); true when all of the window is to be taken as lost: at the
    // first push, or when its exposures are not known.
    bool lostSince(xcb_window_t w, uint64_t& seen, QRegion& lost)
    {
        if (!watchTried_) { // at the first push, not at start-up
            watchTried_ = true;
            watch_ = ExposureWatch::open(c_);
        }
        if (!watch_) {
            const auto now = std::chrono::steady_clock::now();
            auto [last, first] = wholeAt_.try_emplace(w, now);
            if (!first && now - last->second < std::chrono::milliseconds(100))
                return false;
            last->second = now;
            return true;
        }
        if (seen == 0) {
            watch_->watch(w);
            seen = watch_->count() + 1;
            return true;
        }
        if (watch_->count() + 1 == seen) // nothing new: the common case
            return false;
        uint64_t n = seen - 1;
        const bool known = watch_->since(w, n, lost);
        seen = n + 1;
        return !known;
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
    bool watchTried_ = false;
    std::unique_ptr<ExposureWatch> watch_;
    std::map<xcb_window_t, std::chrono::steady_clock::time_point> wholeAt_; // without a watch
};

} // namespace

bool pushToX11(X11Target& target, const QImage& image, const QRect& changed, const std::vector<PixelSpan>& spans)
{
    X11Link* link = X11Link::current();
    if (!link)
        return false;
    const xcb_window_t window = xcb_window_t(target.window);
    const X11Link::Target t = link->target(window);
    if (!t.gc)
        return false;
    const QRect picture = image.rect().translated(target.origin);
    // First what the window lost, as the image holds it now.
    QRegion lost;
    if (link->lostSince(window, target.lossesSeen, lost))
        lost = target.visible;
    if (!lost.isEmpty())
        for (const QRect& r : (lost & target.visible) & picture)
            link->putPixels(window, t, image, r.translated(-target.origin), r.topLeft());
    const QRect rect = changed & image.rect();
    if (!rect.isEmpty())
        for (const QRect& visible : target.visible) {
            const QRect part = visible & rect.translated(target.origin);
            if (!part.isEmpty())
                link->put(window, t, image, spans, rect, part, target.origin);
        }
    link->flush();
    return true;
}

} // namespace rt
