#include "screen/x11push.h"
#include "screen/platform.h"

#include "picturesize.h"
#include "screen/x11contexts.h"
#include "screen/x11format.h"
#include "screen/x11qtconnection.h"
#include "screen/x11transport.h"
#include "screen/x11wire.h"
#include "spanrects.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>
#include <xcb/xcb.h>

namespace rt {

namespace {

// A coalesced rectangle goes into a request as it is.
static_assert(sizeof(SpanRect) == sizeof(xcb_rectangle_t) && offsetof(SpanRect, x) == offsetof(xcb_rectangle_t, x)
              && offsetof(SpanRect, y) == offsetof(xcb_rectangle_t, y)
              && offsetof(SpanRect, width) == offsetof(xcb_rectangle_t, width)
              && offsetof(SpanRect, height) == offsetof(xcb_rectangle_t, height));

} // namespace

// What the run time needs of the X server: whether a window takes our
// pixels as they are (asked on Qt's connection), graphics contexts for it,
// and the requests that put changed pixels on it, on a transport: our own
// connection or, where there is none, Qt's.
class X11Link {
public:
    X11Link(xcb_connection_t* c, const std::string& display)
        : formats_(c), transport_(connect(c, display)), contexts_(*transport_),
          maxRequestBytes_(transport_->maxRequestBytes())
    {
    }


    // The format of w's pixels; a round trip the first time.
    X11Format format(xcb_window_t w) { return formats_.of(w); }

    bool broken() const { return transport_->broken(); }

    // Before the requests of a push that follows Qt's drawing on the window.
    void afterQt() { transport_->afterQt(); }

    // Adds to lost the parts of w exposed since seen (kept by the caller, 0
    // at first); true when all of the window is to be taken as lost.
    bool lostSince(xcb_window_t w, uint64_t& seen, QRegion& lost) { return transport_->lostSince(w, seen, lost); }

    // Shows inside part (window coordinates; the image's pixel (0, 0) lies
    // at origin) the spans changed, as filled rectangles (coalesceSpans).
    // Without spans, or with more colours than kSpanColourLimit, the part
    // of rect goes as the image has it.
    void put(xcb_window_t w, const X11Format& f, const QImage& image, const std::vector<PixelSpan>& spans,
             const QRect& rect, const QRect& part, QPoint origin)
    {
        const PixelRect clip{part.left(), part.top(), part.right(), part.bottom()};
        if (!spans.empty() && coalesceSpans(spans, origin.x(), origin.y(), clip, rects_)) {
            for (const ColourRects& c : rects_.fills())
                fill(w, f, c.colour, reinterpret_cast<const xcb_rectangle_t*>(rects_.rectsOf(c)), c.count);
            return;
        }
        const QRect pixels = rect.translated(origin) & part;
        if (!pixels.isEmpty())
            putPixels(w, f, image, pixels.translated(-origin), pixels.topLeft());
    }

    // The pixels of source as the window takes them, in requests the
    // server takes: the image's rows themselves where the window's pixels
    // are the image's, else rows converted to the window's.
    void putPixels(xcb_window_t w, const X11Format& f, const QImage& image, const QRect& source, QPoint at)
    {
        // source lies in the image, whose sides are at most
        // kPictureSideLimit; at in the window's visible part, whose pixels
        // X's 16-bit coordinates reach.
        static_assert(kPictureSideLimit <= UINT16_MAX && kPictureSideLimit <= kLargestX11Coordinate + 1);
        const size_t rowBytes = f.rowBytes(source.width());
        const int rowsPerRequest = int(std::max<size_t>(1, (maxRequestBytes_ - 64) / rowBytes));
        const xcb_gcontext_t gc = contexts_.plain(w, f.depth);
        for (int y = source.top(); y <= source.bottom(); y += rowsPerRequest) {
            const int rows = std::min(rowsPerRequest, source.bottom() + 1 - y);
            rows_.resize(size_t(rows));
            if (f.asImage) {
                for (int r = 0; r < rows; ++r)
                    rows_[size_t(r)] = image.constScanLine(y + r) + source.x() * 4;
            } else {
                pixels_.assign(rowBytes * size_t(rows), 0);
                for (int r = 0; r < rows; ++r) {
                    uint8_t* row = pixels_.data() + size_t(r) * rowBytes;
                    f.convert(reinterpret_cast<const uint32_t*>(image.constScanLine(y + r)) + source.x(),
                              source.width(), row);
                    rows_[size_t(r)] = row;
                }
            }
            transport_->putImage(w, gc, uint16_t(source.width()), uint16_t(rows), int16_t(at.x()),
                                 int16_t(at.y() + (y - source.top())), f.depth, rowBytes, rows_.data());
        }
    }

    // Sends what the push made, at once; false when the connection is
    // broken. With WhenFull::Merge what the link does not take now stays
    // for the pushes that follow.
    bool flush(WhenFull whenFull)
    {
        return whenFull == WhenFull::Merge ? transport_->flushWhatFits() : transport_->flush();
    }

    // Whether what earlier pushes sent still waits for room in the link.
    bool backlogged() { return transport_->backlogged(); }

private:
    // Our own connection where it can be had, else Qt's.
    static std::unique_ptr<X11Transport> connect(xcb_connection_t* c, const std::string& display)
    {
        if (std::unique_ptr<Wire> wire = Wire::open(c, display))
            return wire;
        return std::make_unique<QtConnection>(c);
    }

    // Fills the rectangles in colour with a graphics context of that
    // foreground, in as many requests as the server's largest takes.
    void fill(xcb_window_t w, const X11Format& f, uint32_t colour, const xcb_rectangle_t* rects, size_t n)
    {
        const xcb_gcontext_t gc = contexts_.coloured(w, f.depth, f.pixel(colour));
        const size_t perRequest = (maxRequestBytes_ - 64) / sizeof(xcb_rectangle_t);
        for (size_t i = 0; i < n; i += perRequest)
            transport_->fillRectangles(w, gc, rects + i, std::min(perRequest, n - i));
    }

    X11Formats formats_;                      // asked on Qt's connection
    std::unique_ptr<X11Transport> transport_; // ours, where it could be had, or Qt's
    X11Contexts contexts_;
    size_t maxRequestBytes_ = 0;
    SpanRects rects_;
    std::vector<const uint8_t*> rows_;
    std::vector<uint8_t> pixels_;
};

X11Link* openX11Link(xcb_connection_t* qt, const std::string& display) { return new X11Link(qt, display); }

void closeX11Link(X11Link* link) { delete link; } // the thread that reads our connection ends here

QRegion takeX11Losses(X11Target& target)
{
    X11Link* link = Platform::current() ? Platform::current()->x11Link() : nullptr;
    if (!link || link->broken())
        return {};
    const xcb_window_t window = xcb_window_t(target.window);
    if (!link->format(window).depth)
        return {};
    QRegion lost = target.unsent.take();
    if (link->lostSince(window, target.lossesSeen, lost))
        lost = target.visible;
    return lost & target.visible;
}

bool pushToX11(X11Target& target, const QImage& image, const QRect& changed, const std::vector<PixelSpan>& spans,
               WhenFull whenFull, Losses losses)
{
    X11Link* link = Platform::current() ? Platform::current()->x11Link() : nullptr;
    if (!link || link->broken())
        return false;
    const xcb_window_t window = xcb_window_t(target.window);
    const X11Format format = link->format(window);
    if (!format.depth)
        return false;
    if (whenFull == WhenFull::Merge && link->backlogged()) {
        target.unsent.add((changed & image.rect()).translated(target.origin));
        return true; // sent by a push to come
    }
    if (target.afterQt) {
        link->afterQt();
        target.afterQt = false;
    }
    const QRect picture = image.rect().translated(target.origin);
    // First what the window lost, as the image holds it now.
    QRegion lost;
    if (losses == Losses::Repaired && link->lostSince(window, target.lossesSeen, lost))
        lost = target.visible;
    if (!lost.isEmpty())
        for (const QRect& r : (lost & target.visible) & picture)
            link->putPixels(window, format, image, r.translated(-target.origin), r.topLeft());
    // What figures changed while the link was full, as it is now.
    if (!target.unsent.empty()) {
        static std::vector<PixelSpan> stretches; // kept: no allocation once warm
        for (const QRect& r : (target.unsent.take() & target.visible) & picture) {
            const QRect inImage = r.translated(-target.origin);
            stretches.clear();
            appendStretches(image, inImage, stretches);
            link->put(window, format, image, stretches, inImage, r, target.origin);
        }
    }
    const QRect rect = changed & image.rect();
    if (!rect.isEmpty())
        for (const QRect& visible : target.visible) {
            const QRect part = visible & rect.translated(target.origin);
            if (!part.isEmpty())
                link->put(window, format, image, spans, rect, part, target.origin);
        }
    return link->flush(whenFull);
}

} // namespace rt
