#include "x11present.h"

#include "canvas.h"

#include <QGuiApplication>
#include <QRegion>
#include <QSysInfo>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <map>
#include <memory>
#include <vector>
#include <xcb/xcb.h>

namespace rt {

namespace {

// Where two rows of pixels first differ, n if nowhere; two pixels at a time.
int firstDifference(const uint32_t* a, const uint32_t* b, int n)
{
    int i = 0;
    for (uint64_t x, y; i + 2 <= n; i += 2) {
        std::memcpy(&x, a + i, 8);
        std::memcpy(&y, b + i, 8);
        if (x != y)
            break;
    }
    while (i < n && a[i] == b[i])
        ++i;
    return i;
}

// Where two rows of pixels last differ, -1 if nowhere.
int lastDifference(const uint32_t* a, const uint32_t* b, int n)
{
    int i = n;
    for (uint64_t x, y; i >= 2; i -= 2) {
        std::memcpy(&x, a + i - 2, 8);
        std::memcpy(&y, b + i - 2, 8);
        if (x != y)
            break;
    }
    while (i > 0 && a[i - 1] == b[i - 1])
        --i;
    return i - 1;
}

// What the run time needs of Qt's connection to the X server: whether a
// window takes our pixels as they are, a graphics context for it, and the
// PutImage requests themselves.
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

    // Asks the server once per window (one round trip) whether its visual
    // is 8-bit-per-channel true colour stored in 32-bit pixels, like a
    // QImage::Format_RGB32 image.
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
            && std::count(depths32_.begin(), depths32_.end(), geometry->depth)
            && isRgb32(attributes->visual)) {
            t.depth = geometry->depth;
            t.gc = contextFor(w, t.depth);
        }
        free(geometry);
        free(attributes);
        targets_[w] = t;
        return t;
    }

    // Sends the pixels of source (image coordinates) that differ from what
    // the screen shows, to the window at `at`, and notes them as shown. A
    // row's changed pixels go as runs of one colour, each a filled
    // rectangle: a few bytes instead of four a pixel. A picture of many
    // colours goes as it is.
    void put(xcb_window_t w, const Target& t, const QImage& image, QImage& screen, const QRect& source, QPoint at)
    {
        runs_.clear();
        bool manyColours = false;
        const int width = source.width();
        for (int y = source.top(); y <= source.bottom(); ++y) {
            const uint32_t* now = reinterpret_cast<const uint32_t*>(image.constScanLine(y)) + source.left();
            uint32_t* shown = reinterpret_cast<uint32_t*>(screen.scanLine(y)) + source.left();
            if (std::memcmp(now, shown, size_t(width) * 4) == 0)
                continue;
            // The first and the last changed pixel of the row.
            const int first = firstDifference(now, shown, width);
            const int last = lastDifference(now, shown, width);
            const int16_t row = int16_t(at.y() + y - source.top());
            for (int x = first; x <= last && !manyColours;) {
                // A run of one colour, from a changed pixel on: the pixels
                // in it that showed that colour already do no harm.
                const uint32_t colour = now[x];
                const int from = x;
                while (x <= last && now[x] == colour)
                    ++x;
                manyColours = !addRun(colour, int16_t(at.x() + from), row, uint16_t(x - from));
                while (x <= last && now[x] == shown[x])
                    ++x;
            }
            std::memcpy(shown + first, now + first, size_t(last - first + 1) * 4);
        }
        if (manyColours) {
            putPixels(w, t, image, source, at);
            return;
        }
        const uint32_t mask = t.depth >= 32 ? 0xFFFFFFFFu : (1u << t.depth) - 1;
        const size_t perRequest = (maxRequestBytes_ - 64) / sizeof(xcb_rectangle_t);
        for (const Runs& r : runs_) {
            const uint32_t pixel = r.colour & mask;
            xcb_change_gc(c_, t.gc, XCB_GC_FOREGROUND, &pixel);
            for (size_t i = 0; i < r.rects.size(); i += perRequest)
                xcb_poly_fill_rectangle(c_, w, t.gc, uint32_t(std::min(perRequest, r.rects.size() - i)),
                                        r.rects.data() + i);
        }
    }

    void flush() { xcb_flush(c_); }

private:
    // The rectangles of one colour; a run right below the last one of the
    // same place and length lengthens it.
    struct Runs {
        uint32_t colour;
        std::vector<xcb_rectangle_t> rects;
    };
    static constexpr size_t maxColours = 16;

    bool addRun(uint32_t colour, int16_t x, int16_t y, uint16_t length)
    {
        auto r = std::find_if(runs_.begin(), runs_.end(), [colour](const Runs& c) { return c.colour == colour; });
        if (r == runs_.end()) {
            if (runs_.size() == maxColours)
                return false;
            runs_.push_back({colour, {}});
            r = runs_.end() - 1;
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
        }
        return gc;
    }

    xcb_connection_t* c_;
    bool sameByteOrder_ = false;
    std::vector<uint8_t> depths32_;
    size_t maxRequestBytes_ = 0;
    std::map<xcb_window_t, Target> targets_;
    std::map<uint8_t, xcb_gcontext_t> contexts_;
    std::vector<Runs> runs_;
    std::vector<uint8_t> pixels_;
};

// The part of the widget that no other widget covers, in the coordinates of
// host, the native window it is drawn in: clipped by every ancestor up to
// host, minus the siblings stacked above it at every level.
QRegion uncovered(const QWidget& widget, const QWidget& host)
{
    QRegion region(QRect(widget.mapTo(&host, QPoint(0, 0)), widget.size()));
    for (const QObject* o : widget.children())
        if (auto* child = qobject_cast<const QWidget*>(o); child && child->isVisible() && !child->isWindow())
            region -= QRect(child->mapTo(&host, QPoint(0, 0)), child->size());
    for (const QWidget* w = &widget; w != &host; w = w->parentWidget()) {
        const QWidget* parent = w->parentWidget();
        const QPoint origin = parent->mapTo(&host, QPoint(0, 0));
        region &= QRect(origin, parent->size());
        const QObjectList& siblings = parent->children();
        for (auto it = std::find(siblings.begin(), siblings.end(), w); it != siblings.end(); ++it)
            if (auto* above = qobject_cast<const QWidget*>(*it); above && above != w && above->isVisible()
                                                                 && !above->isWindow())
                region -= above->geometry().translated(origin);
    }
    return region;
}

} // namespace

struct Prof { double total=0, flush=0, setup=0, region=0; long n=0; ~Prof(){ if(n) fprintf(stderr,"PROF pushes %ld total %.2f us flush %.2f us setup %.2f region %.2f\n", n, total/n*1e6, flush/n*1e6, setup/n*1e6, region/n*1e6);} } prof;
static double nowS(){ return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }
bool pushToX11(Canvas& canvas, const QRect& deviceRect)
{ double t0=nowS();
    X11Link* link = X11Link::current();
    if (!link)
        return false;
    // Only a whole-number ratio maps image pixels one to one onto screen
    // pixels the way Qt's own painting of the canvas does.
    const double ratio = canvas.ratio();
    const int k = int(ratio);
    if (k < 1 || k != ratio)
        return false;
    QWidget* host = canvas.internalWinId() ? &canvas : canvas.nativeParentWidget();
    if (!host || !host->window()->windowHandle() || !host->window()->windowHandle()->isExposed())
        return false;
    const xcb_window_t window = xcb_window_t(host->internalWinId());
    const X11Link::Target target = link->target(window);
    if (!target.gc)
        return false;

    const QImage& image = canvas.image();
    QImage& screen = canvas.onScreen();
    const QPoint origin = canvas.mapTo(host, QPoint(0, 0)) * k;
    const QRect wanted = (deviceRect & image.rect()).translated(origin);
    double ta=nowS(); QRegion reg = uncovered(canvas, *host); double tb=nowS(); prof.setup+=ta-t0; prof.region+=tb-ta;
    for (const QRect& logical : reg) {
        const QRect part = QRect(logical.topLeft() * k, logical.size() * k) & wanted;
        if (!part.isEmpty())
            link->put(window, target, image, screen, part.translated(-origin), part.topLeft());
    }
    double t1=nowS(); link->flush(); double t2=nowS(); prof.total+=t2-t0; prof.flush+=t2-t1; prof.n++;
    return true;
}

} // namespace rt
