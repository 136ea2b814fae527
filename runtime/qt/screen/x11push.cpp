#include "screen/x11push.h"
#include "screen/platform.h"

#include <QSysInfo>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <poll.h>
#include <set>
#include <string>
#include <system_error>
#include <sys/socket.h>
#include <sys/uio.h>
#include <thread>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

namespace rt {

namespace {

// The requests a push makes, as bytes in the client's byte order, in one
// buffer that one write sends.
class Requests {
public:
    bool empty() const { return size_ == 0; }
    const uint8_t* data() const { return bytes_.data(); }
    size_t size() const { return size_; }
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
    // At most maxRects at a time: the caller splits.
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

// A connection of our own to the X server that Qt talks to. The pushes go
// out on it as requests written straight to its socket, one write a push:
// no round trip and no wait, as on Qt's connection, but without Qt's
// locking and the poll before every write. And the parts of our windows
// that the server reports exposed come in on it, as it sends them: Qt
// hands its events to the event loop, which does not run while a handler
// draws. A thread waits for them; a push asks what came since it last
// asked. Its requests follow one another as they are written; what Qt sent
// before on its own connection is made to come first by a round trip there.
class Wire {
public:
    // A connection to the server that app talks to, the display of that
    // name, or null. Connecting waits a short while at most: a server that
    // takes the connection and never answers (a stopped one) would hold
    // the program for good; then the pushes go on Qt's connection.
    static std::unique_ptr<Wire> open(xcb_connection_t* app, const std::string& display)
    {
        xcb_connection_t* c = connectTo(app, display);
        if (!c)
            return nullptr;
        std::vector<uint32_t> ids;
        for (int i = 0; i < kIds; ++i)
            ids.push_back(xcb_generate_id(c));
        // From here on every request is ours, written to the socket; xcb
        // only reads events.
        uint64_t sent = 0;
        std::unique_ptr<Wire> wire(new Wire(c, std::move(ids)));
        if (!xcb_take_socket(c, &Wire::giveBack, wire.get(), 0, &sent)) {
            wire->broken_ = true; // nothing started yet: the destructor only disconnects
            return nullptr;
        }
        try {
            wire->thread_ = std::thread([w = wire.get()] { w->run(); });
        } catch (const std::system_error&) { // no thread to be had: no exposures either
            return nullptr;
        }
        return wire;
    }

    ~Wire()
    {
        // Ends the thread's wait: the connection reads as closed.
        ::shutdown(fd_, SHUT_RDWR);
        if (thread_.joinable())
            thread_.join();
        xcb_disconnect(c_);
    }

    Requests& out() { return out_; }
    size_t maxRequestBytes() const { return maxRequestBytes_; }

    // A resource id of this connection, from the ones set aside before we
    // took its socket; 0 when they are all used.
    uint32_t newId()
    {
        if (ids_.empty())
            return 0;
        const uint32_t id = ids_.back();
        ids_.pop_back();
        return id;
    }

    // Writes what out() holds, waiting while the socket is full; false when
    // the connection is broken.
    bool send()
    {
        while (write() == Written::Part) {
            pollfd p{fd_, POLLOUT, 0};
            ::poll(&p, 1, -1);
        }
        return !broken_;
    }
    // Writes what the socket takes of what out() holds, waiting for room
    // only while the link frees some within a moment; the rest stays for the
    // next write. Over a local socket all of it, waiting: the X server there
    // takes it as fast as it comes. False when the connection is broken.
    bool sendWhatFits()
    {
        if (!overNetwork_)
            return send();
        while (write() == Written::Part) {
            pollfd p{fd_, POLLOUT, 0};
            if (::poll(&p, 1, kMomentMs) <= 0)
                break; // a link slower than the figures come
        }
        return !broken_;
    }
    // Whether some of what was sent before is still waiting to be written
    // (after writing what the socket takes of it now).
    bool backlogged() { return !out_.empty() && write() == Written::Part; }
    bool broken() const { return broken_; }

    // How many exposures have come so far; it only grows.
    uint64_t count() const { return count_.load(std::memory_order_acquire); }

    // Starts watching w, if not yet: the server reports its exposures from
    // the requests that follow on.
    void watch(xcb_window_t w)
    {
        if (watched_.insert(w).second)
            out_.selectExposures(w);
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
    enum class Written { All, Part, Broken };

    // Writes as much of out() as the socket takes; what was written goes.
    Written write()
    {
        while (!broken_ && written_ < out_.size()) {
            // A plain write, as xcb makes its own, but one that a server
            // gone meanwhile answers with an error instead of SIGPIPE.
            const ssize_t n = ::send(fd_, out_.data() + written_, out_.size() - written_, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0)
                written_ += size_t(n);
            else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                return Written::Part;
            else if (!(n < 0 && errno == EINTR))
                broken_ = true;
        }
        out_.clear();
        written_ = 0;
        return broken_ ? Written::Broken : Written::All;
    }

    Wire(xcb_connection_t* c, std::vector<uint32_t> ids)
        : c_(c), fd_(xcb_get_file_descriptor(c)),
          maxRequestBytes_(size_t(xcb_get_setup(c)->maximum_request_length) * 4), ids_(std::move(ids))
    {
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        overNetwork_ = ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) == 0
                       && (address.ss_family == AF_INET || address.ss_family == AF_INET6);
        if (overNetwork_) {
            // Little waits in the socket: what the link has not taken yet is
            // kept here, where later figures can still merge into it.
            const int bytes = kNetworkBuffer;
            ::setsockopt(fd_, SOL_SOCKET, SO_SNDBUF, &bytes, sizeof bytes);
        }
    }

    // Called should xcb want to write on the connection itself, which
    // nothing here asks of it: it learns how many requests were written.
    static void giveBack(void* closure)
    {
        auto* self = static_cast<Wire*>(closure);
        uint8_t noOperation[4] = {XCB_NO_OPERATION, 0, 1, 0};
        iovec v{noOperation, sizeof noOperation};
        xcb_writev(self->c_, &v, 1, self->out_.count() - self->reported_ + 1);
        self->reported_ = self->out_.count();
    }

    // How long connecting may take. A local server answers in a few
    // milliseconds; a stop signal must be honoured well within 0.2 s.
    static constexpr std::chrono::milliseconds kConnectWait{150};

    // A connection to the display of that name that reaches the X server
    // app talks to, or null. An atom of a name that only this start knows
    // is made on app first and looked up on the new connection: a display
    // of the same name may be another server by now. Made on a thread of
    // its own, waited for kConnectWait at most; a connection that comes
    // later is closed by that thread.
    static xcb_connection_t* connectTo(xcb_connection_t* app, const std::string& display)
    {
        static int starts = 0;
        char name[64];
        const int n = std::snprintf(name, sizeof name, "_TEACHING_DRAWING_%ld_%d", long(::getpid()), ++starts);
        xcb_intern_atom_reply_t* made =
            xcb_intern_atom_reply(app, xcb_intern_atom(app, 0, uint16_t(n), name), nullptr);
        if (!made)
            return nullptr;
        struct Connecting {
            std::mutex m;
            std::condition_variable done;
            bool finished = false, abandoned = false;
            xcb_connection_t* c = nullptr;
        };
        auto state = std::make_shared<Connecting>();
        try {
            std::thread([state, display, atom = made->atom, atomName = std::string(name, size_t(n))] {
                xcb_connection_t* c = xcb_connect(display.empty() ? nullptr : display.c_str(), nullptr);
                bool same = false;
                if (!xcb_connection_has_error(c)) {
                    xcb_intern_atom_reply_t* found = xcb_intern_atom_reply(
                        c, xcb_intern_atom(c, 1, uint16_t(atomName.size()), atomName.c_str()), nullptr);
                    same = found && found->atom == atom;
                    std::free(found);
                }
                std::lock_guard<std::mutex> lock(state->m);
                if (!same || state->abandoned) {
                    xcb_disconnect(c);
                    c = nullptr;
                }
                state->c = c;
                state->finished = true;
                state->done.notify_one();
            }).detach();
        } catch (const std::system_error&) { // no thread to be had
            std::free(made);
            return nullptr;
        }
        std::free(made);
        std::unique_lock<std::mutex> lock(state->m);
        if (!state->done.wait_for(lock, kConnectWait, [&] { return state->finished; })) {
            state->abandoned = true;
            return nullptr;
        }
        return state->c;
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
    static constexpr int kIds = 64; // graphics contexts: a few per depth
    static constexpr int kNetworkBuffer = 64 * 1024;
    static constexpr int kMomentMs = 2; // a fast link frees the buffer well within it

    xcb_connection_t* c_;
    int fd_;
    size_t maxRequestBytes_ = 0;
    std::vector<uint32_t> ids_;
    Requests out_;
    size_t written_ = 0; // of out_, by earlier writes
    bool overNetwork_ = false; // TCP: the link may be slower than the figures come
    uint64_t reported_ = 0;
    bool broken_ = false;
    std::set<xcb_window_t> watched_;
    std::mutex m_;
    std::deque<Exposed> log_; // the last kKept exposures
    uint64_t next_ = 1;
    std::atomic<uint64_t> count_{0};
    std::thread thread_; // started once the socket is ours
};

} // namespace

// What the run time needs of the X server: whether a window takes our
// pixels as they are (asked on Qt's connection), graphics contexts for it,
// and the requests that put changed pixels on it, on our own connection or,
// where there is none, on Qt's.
class X11Link {
public:
    X11Link(xcb_connection_t* c, const std::string& display) : c_(c), wire_(Wire::open(c, display))
    {
        const xcb_setup_t* setup = xcb_get_setup(c_);
        sameByteOrder_ = setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST
                         && QSysInfo::ByteOrder == QSysInfo::LittleEndian;
        for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f))
            if ((f.data->bits_per_pixel == 32 || f.data->bits_per_pixel == 16) && f.data->scanline_pad == 32)
                bitsPerPixel_[f.data->depth] = f.data->bits_per_pixel;
        maxRequestBytes_ = wire_ ? wire_->maxRequestBytes() : size_t(xcb_get_maximum_request_length(c_)) * 4;
    }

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

    struct Target {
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
    };

    // Asks the server once per window (a round trip) whether its visual is
    // true colour in pixels of 16 or 32 bits, and how its channels lie.
    Target target(xcb_window_t w)
    {
        if (w == lastWindow_)
            return lastTarget_;
        lastWindow_ = w;
        lastTarget_ = lookUp(w);
        return lastTarget_;
    }

    Target lookUp(xcb_window_t w)
    {
        auto known = targets_.find(w);
        if (known != targets_.end())
            return known->second;
        Target t;
        xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(c_, xcb_get_geometry(c_, w), nullptr);
        xcb_get_window_attributes_reply_t* attributes =
            xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, w), nullptr);
        const auto format = geometry ? bitsPerPixel_.find(geometry->depth) : bitsPerPixel_.end();
        if (attributes && sameByteOrder_ && format != bitsPerPixel_.end()
            && describe(attributes->visual, format->second, t)) {
            t.depth = geometry->depth;
            t.bitsPerPixel = format->second;
        }
        std::free(geometry);
        std::free(attributes);
        targets_[w] = t;
        return t;
    }

    bool broken() const { return wire_ && wire_->broken(); }

    // Before requests on our own connection: what Qt sent on its own before
    // now reaches the server first (a round trip on Qt's connection).
    void afterQt()
    {
        if (wire_)
            std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
    }

    // Adds to lost the parts of w exposed since seen (kept by the caller, 0
    // at first); true when all of the window is to be taken as lost: at the
    // first push, or when its exposures are not known.
    bool lostSince(xcb_window_t w, uint64_t& seen, QRegion& lost)
    {
        if (!wire_) {
            const auto now = std::chrono::steady_clock::now();
            auto [last, first] = wholeAt_.try_emplace(w, now);
            if (!first && now - last->second < std::chrono::milliseconds(100))
                return false;
            last->second = now;
            return true;
        }
        if (seen == 0) {
            wire_->watch(w); // reported from the requests that follow on
            seen = wire_->count() + 1;
            return true;
        }
        if (wire_->count() + 1 == seen) // nothing new: the common case
            return false;
        uint64_t n = seen - 1;
        const bool known = wire_->since(w, n, lost);
        seen = n + 1;
        return !known;
    }

    // Shows inside part (window coordinates; the image's pixel (0, 0) lies
    // at origin) the spans changed, as filled rectangles: a span next to
    // one of its colour in its row, or right below one of its length,
    // widens or lengthens it. Without spans, or with too many colours, the
    // part of rect goes as the image has it.
    void put(xcb_window_t w, const Target& t, const QImage& image, const std::vector<PixelSpan>& spans,
             const QRect& rect, const QRect& part, QPoint origin)
    {
        if (++stamp_ == 0) { // after four billion pushes
            for (Runs& r : runs_)
                std::fill(r.stamp.begin(), r.stamp.end(), 0);
            stamp_ = 1;
        }
        for (Runs& r : runs_)
            r.rects.clear();
        used_ = 0;
        overlapping_ = false;
        Runs* last = nullptr;
        bool asNoted = !spans.empty();
        const int top = part.top(), bottom = part.bottom(), left = part.left(), right = part.right();
        for (const PixelSpan& c : spans) {
            const int y = c.y + origin.y(), x0 = std::max(c.left + origin.x(), left),
                      x1 = std::min(c.right + origin.x(), right);
            if (y < top || y > bottom || x0 > x1)
                continue;
            if (!last || last->colour != c.color) {
                last = runsOf(c.color, image.height());
                if (!last) {
                    asNoted = false;
                    break;
                }
            }
            last->add(int16_t(x0), int16_t(y), uint16_t(x1 - x0 + 1), c.y, stamp_);
        }
        if (!asNoted) {
            const QRect pixels = rect.translated(origin) & part;
            if (!pixels.isEmpty())
                putPixels(w, t, image, pixels.translated(-origin), pixels.topLeft());
            return;
        }
        // One request per colour, in the order the colours were first drawn,
        // unless a later colour overlaps an earlier one: then in drawing order.
        if (!overlapping_) {
            for (size_t k = 0; k < used_; ++k)
                fill(w, t, runs_[k].colour, runs_[k].rects.data(), runs_[k].rects.size());
            return;
        }
        for (const PixelSpan& c : spans) {
            const int y = c.y + origin.y(), x0 = std::max(c.left + origin.x(), left),
                      x1 = std::min(c.right + origin.x(), right);
            if (y >= top && y <= bottom && x0 <= x1) {
                const xcb_rectangle_t r{int16_t(x0), int16_t(y), uint16_t(x1 - x0 + 1), 1};
                fill(w, t, c.color, &r, 1);
            }
        }
    }

    // The pixels of source as the window takes them, in requests the
    // server takes: the image's rows themselves where the window's pixels
    // are the image's, else rows converted to the window's.
    void putPixels(xcb_window_t w, const Target& t, const QImage& image, const QRect& source, QPoint at)
    {
        const size_t rowBytes = t.rowBytes(source.width());
        const int rowsPerRequest = int(std::max<size_t>(1, (maxRequestBytes_ - 64) / rowBytes));
        const xcb_gcontext_t gc = contextFor(w, t.depth);
        for (int y = source.top(); y <= source.bottom(); y += rowsPerRequest) {
            const int rows = std::min(rowsPerRequest, source.bottom() + 1 - y);
            rows_.resize(size_t(rows));
            if (t.asImage) {
                for (int r = 0; r < rows; ++r)
                    rows_[size_t(r)] = image.constScanLine(y + r) + source.x() * 4;
            } else {
                pixels_.assign(rowBytes * size_t(rows), 0);
                for (int r = 0; r < rows; ++r) {
                    uint8_t* row = pixels_.data() + size_t(r) * rowBytes;
                    convert(t, reinterpret_cast<const uint32_t*>(image.constScanLine(y + r)) + source.x(),
                            source.width(), row);
                    rows_[size_t(r)] = row;
                }
            }
            if (wire_) {
                wire_->out().putImage(w, gc, uint16_t(source.width()), uint16_t(rows), int16_t(at.x()),
                                      int16_t(at.y() + (y - source.top())), t.depth, rowBytes, rows_.data());
                continue;
            }
            if (t.asImage) {
                pixels_.resize(rowBytes * size_t(rows));
                for (int r = 0; r < rows; ++r)
                    std::memcpy(pixels_.data() + size_t(r) * rowBytes, rows_[size_t(r)], rowBytes);
            }
            // xcb has copied or written the data when this returns.
            xcb_put_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, w, gc, uint16_t(source.width()), uint16_t(rows),
                          int16_t(at.x()), int16_t(at.y() + (y - source.top())), 0, t.depth,
                          uint32_t(rowBytes * size_t(rows)), pixels_.data());
        }
    }

    // A row of the image's pixels as the window's, in the client's byte
    // order (the server's: the target asks for that).
    static void convert(const Target& t, const uint32_t* from, int width, uint8_t* to)
    {
        uint32_t last = ~from[0], pixel = 0;
        for (int x = 0; x < width; ++x) {
            if (from[x] != last) {
                last = from[x];
                pixel = t.pixel(last);
            }
            if (t.bitsPerPixel == 16) {
                const uint16_t p = uint16_t(pixel);
                std::memcpy(to + 2 * x, &p, 2);
            } else {
                std::memcpy(to + 4 * x, &pixel, 4);
            }
        }
    }

    // Sends what the push made, at once, in one write on our own
    // connection; false when it is broken. With WhenFull::Merge what the
    // socket does not take now stays for the pushes that follow.
    bool flush(WhenFull whenFull)
    {
        if (!wire_) {
            xcb_flush(c_);
            return true;
        }
        if (wire_->out().empty())
            return true;
        return whenFull == WhenFull::Merge ? wire_->sendWhatFits() : wire_->send();
    }

    // Whether what earlier pushes sent still waits for room in the socket.
    bool backlogged() { return wire_ && wire_->backlogged(); }

private:
    // The rectangles of one colour in one push.
    struct Runs {
        uint32_t colour;
        std::vector<xcb_rectangle_t> rects;
        std::vector<uint32_t> stamp, inRow; // per image row: this push's last rectangle there

        void add(int16_t x, int16_t y, uint16_t length, int row, uint32_t now)
        {
            if (stamp[size_t(row)] == now) {
                xcb_rectangle_t& q = rects[inRow[size_t(row)]];
                if (q.height == 1 && q.y == y) {
                    if (q.x + q.width == x) {
                        q.width = uint16_t(q.width + length);
                        return;
                    }
                    if (x + length == q.x) {
                        q.x = x;
                        q.width = uint16_t(q.width + length);
                        return;
                    }
                }
            }
            if (!rects.empty()) {
                xcb_rectangle_t& q = rects.back();
                if (q.x == x && q.width == length && q.y + q.height == y) {
                    ++q.height;
                    stamp[size_t(row)] = now;
                    inRow[size_t(row)] = uint32_t(rects.size() - 1);
                    return;
                }
            }
            stamp[size_t(row)] = now;
            inRow[size_t(row)] = uint32_t(rects.size());
            rects.push_back({x, y, length, 1});
        }
    };
    static constexpr size_t maxColours = 16;

    // The runs of colour in this push; null when there are too many colours.
    Runs* runsOf(uint32_t colour, int rows)
    {
        for (size_t k = 0; k < used_; ++k)
            if (runs_[k].colour == colour) {
                overlapping_ = true; // a colour drawn again after another: keep the order
                return &runs_[k];
            }
        if (used_ == maxColours)
            return nullptr;
        if (used_ == runs_.size())
            runs_.emplace_back();
        Runs& r = runs_[used_++];
        r.colour = colour;
        if (r.stamp.size() < size_t(rows)) {
            r.stamp.assign(size_t(rows), 0);
            r.inRow.resize(size_t(rows));
        }
        return &r;
    }

    // Fills the rectangles in colour with a graphics context of that
    // foreground: one each for the last few colours, so that an animation
    // changes none.
    void fill(xcb_window_t w, const Target& t, uint32_t colour, const xcb_rectangle_t* rects, size_t n)
    {
        const uint32_t pixel = t.pixel(colour);
        const xcb_gcontext_t gc = contextFor(w, t.depth, pixel);
        const size_t perRequest = (maxRequestBytes_ - 64) / sizeof(xcb_rectangle_t);
        for (size_t i = 0; i < n; i += perRequest) {
            const size_t k = std::min(perRequest, n - i);
            if (wire_)
                wire_->out().fillRectangles(w, gc, rects + i, k);
            else
                xcb_poly_fill_rectangle(c_, w, gc, uint32_t(k), rects + i);
        }
    }

    // Whether visual is true colour (or direct colour, as X servers set
    // it up), each channel one run of 1 to 16 bits within bitsPerPixel;
    // its channels go to t.
    bool describe(xcb_visualid_t visual, uint8_t bitsPerPixel, Target& t) const
    {
        auto channel = [bitsPerPixel](uint32_t mask, Channel& c) {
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
                        if (v.data->_class != XCB_VISUAL_CLASS_TRUE_COLOR
                            && v.data->_class != XCB_VISUAL_CLASS_DIRECT_COLOR)
                            return false;
                        if (!channel(v.data->red_mask, t.red) || !channel(v.data->green_mask, t.green)
                            || !channel(v.data->blue_mask, t.blue))
                            return false;
                        t.asImage = bitsPerPixel == 32 && v.data->red_mask == 0xFF0000
                                    && v.data->green_mask == 0xFF00 && v.data->blue_mask == 0xFF;
                        return true;
                    }
        return false;
    }

    // Graphics contexts serve every window of their depth: the first for
    // images, then one per foreground pixel for the last few colours.
    xcb_gcontext_t contextFor(xcb_window_t w, uint8_t depth)
    {
        Contexts& all = contextsOf(depth);
        if (!all.plain)
            all.plain = create(w, 0);
        return all.plain;
    }

    xcb_gcontext_t contextFor(xcb_window_t w, uint8_t depth, uint32_t pixel)
    {
        Contexts& all = contextsOf(depth);
        ++all.clock;
        Contexts::Coloured* oldest = &all.coloured[0];
        for (Contexts::Coloured& c : all.coloured) {
            if (c.gc && c.pixel == pixel) {
                c.used = all.clock;
                return c.gc;
            }
            if (c.used < oldest->used)
                oldest = &c;
        }
        oldest->used = all.clock;
        oldest->pixel = pixel;
        if (!oldest->gc && (oldest->gc = create(w, pixel)))
            return oldest->gc;
        if (!oldest->gc) { // no id left: the one for images, coloured anew each time
            oldest->pixel = ~pixel;
            oldest->used = 0;
            const xcb_gcontext_t gc = contextFor(w, depth);
            changeForeground(gc, pixel);
            return gc;
        }
        changeForeground(oldest->gc, pixel);
        return oldest->gc;
    }

    void changeForeground(xcb_gcontext_t gc, uint32_t pixel)
    {
        if (wire_)
            wire_->out().changeForeground(gc, pixel);
        else
            xcb_change_gc(c_, gc, XCB_GC_FOREGROUND, &pixel);
    }

    xcb_gcontext_t create(xcb_window_t w, uint32_t pixel)
    {
        if (wire_) {
            const xcb_gcontext_t gc = wire_->newId();
            if (gc)
                wire_->out().createContext(gc, w, pixel);
            return gc;
        }
        const xcb_gcontext_t gc = xcb_generate_id(c_);
        const uint32_t values[] = {pixel, 0}; // foreground; no graphics exposures
        xcb_create_gc(c_, gc, w, XCB_GC_FOREGROUND | XCB_GC_GRAPHICS_EXPOSURES, values);
        return gc;
    }

    struct Contexts {
        xcb_gcontext_t plain = 0;
        struct Coloured {
            xcb_gcontext_t gc = 0;
            uint32_t pixel = 0;
            uint64_t used = 0;
        } coloured[8];
        uint64_t clock = 0;
    };

    Contexts& contextsOf(uint8_t depth)
    {
        if (!lastContexts_ || depth != lastDepth_) {
            lastDepth_ = depth;
            lastContexts_ = &contexts_[depth]; // map nodes stay put
        }
        return *lastContexts_;
    }

    xcb_connection_t* c_;       // Qt's
    std::unique_ptr<Wire> wire_; // ours, where it could be had
    bool sameByteOrder_ = false;
    std::map<uint8_t, uint8_t> bitsPerPixel_; // of the depths whose pixels are 16 or 32 bits
    size_t maxRequestBytes_ = 0;
    std::map<xcb_window_t, Target> targets_;
    xcb_window_t lastWindow_ = 0;
    Target lastTarget_;
    std::map<uint8_t, Contexts> contexts_;
    uint8_t lastDepth_ = 0;
    Contexts* lastContexts_ = nullptr;
    std::vector<Runs> runs_; // runs_[0 .. used_) serve this push
    size_t used_ = 0;
    uint32_t stamp_ = 0;
    bool overlapping_ = false;
    std::vector<const uint8_t*> rows_;
    std::vector<uint8_t> pixels_;
    std::map<xcb_window_t, std::chrono::steady_clock::time_point> wholeAt_; // without our own connection
};

X11Link* openX11Link(xcb_connection_t* qt, const std::string& display) { return new X11Link(qt, display); }

void closeX11Link(X11Link* link) { delete link; } // the thread that reads our connection ends here

QRegion takeX11Losses(X11Target& target)
{
    X11Link* link = Platform::current() ? Platform::current()->x11Link() : nullptr;
    if (!link || link->broken())
        return {};
    const xcb_window_t window = xcb_window_t(target.window);
    if (!link->target(window).depth)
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
    const X11Link::Target t = link->target(window);
    if (!t.depth)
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
            link->putPixels(window, t, image, r.translated(-target.origin), r.topLeft());
    // What figures changed while the link was full, as it is now.
    if (!target.unsent.empty()) {
        static std::vector<PixelSpan> stretches; // kept: no allocation once warm
        for (const QRect& r : (target.unsent.take() & target.visible) & picture) {
            const QRect inImage = r.translated(-target.origin);
            stretches.clear();
            appendStretches(image, inImage, stretches);
            link->put(window, t, image, stretches, inImage, r, target.origin);
        }
    }
    const QRect rect = changed & image.rect();
    if (!rect.isEmpty())
        for (const QRect& visible : target.visible) {
            const QRect part = visible & rect.translated(target.origin);
            if (!part.isEmpty())
                link->put(window, t, image, spans, rect, part, target.origin);
        }
    return link->flush(whenFull);
}

} // namespace rt
