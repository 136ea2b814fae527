#pragma once
// A connection of the run time's own to the X server that Qt talks to. The
// pushes go out on it as requests written straight to its socket, one
// write a push: no round trip and no wait, as on Qt's connection, but
// without Qt's locking and the poll before every write. And the parts of
// our windows that the server reports exposed come in on it, as it sends
// them: Qt hands its events to the event loop, which does not run while a
// handler draws. A thread waits for them; a push asks what came since it
// last asked. Its requests follow one another as they are written; what Qt
// sent before on its own connection is made to come first by a round trip
// there. Internal to the run time.
#include "screen/x11requests.h"
#include "screen/x11transport.h"

#include <QRect>
#include <QRegion>
#include <atomic>
#include <chrono>
#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>
#include <xcb/xcb.h>

namespace rt {

class Wire final : public X11Transport {
public:
    // A connection to the server that app talks to, the display of that
    // name, or null. Connecting waits a short while at most: a server that
    // takes the connection and never answers (a stopped one) would hold
    // the program for good; then the pushes go on Qt's connection.
    static std::unique_ptr<Wire> open(xcb_connection_t* app, const std::string& display);
    ~Wire() override;

    size_t maxRequestBytes() const override { return maxRequestBytes_; }
    bool broken() const override { return broken_; }
    void afterQt() override;
    bool lostSince(xcb_window_t w, uint64_t& seen, QRegion& lost) override;
    xcb_gcontext_t createContext(xcb_window_t w, uint32_t foreground) override;
    void changeForeground(xcb_gcontext_t gc, uint32_t foreground) override { out_.changeForeground(gc, foreground); }
    void fillRectangles(xcb_window_t w, xcb_gcontext_t gc, const xcb_rectangle_t* rects, size_t n) override
    {
        out_.fillRectangles(w, gc, rects, n);
    }
    void putImage(xcb_window_t w, xcb_gcontext_t gc, uint16_t width, uint16_t rows, int16_t x, int16_t y,
                  uint8_t depth, size_t rowBytes, const uint8_t* const* rowData) override
    {
        out_.putImage(w, gc, width, rows, x, y, depth, rowBytes, rowData);
    }
    // Waits while the socket is full.
    bool flush() override;
    // Waits for room only while the link frees some within a moment; the
    // rest stays for the next write. Over a local socket all of it,
    // waiting: the X server there takes it as fast as it comes.
    bool flushWhatFits() override;
    // (After writing what the socket takes of it now.)
    bool backlogged() override { return !out_.empty() && write() == Written::Part; }

private:
    enum class Written { All, Part, Broken };

    Wire(xcb_connection_t* app, xcb_connection_t* c, std::vector<uint32_t> ids);
    static void giveBack(void* closure);
    static xcb_connection_t* connectTo(xcb_connection_t* app, const std::string& display);
    Written write();
    void run();

    // How many exposures have come so far; it only grows.
    uint64_t count() const { return count_.load(std::memory_order_acquire); }
    // The parts of w exposed after the first `seen` exposures, added to
    // lost; false when they are no longer all known. seen becomes count().
    bool since(xcb_window_t w, uint64_t& seen, QRegion& lost);

    struct Exposed {
        uint64_t n; // 1, 2, ... in the order they came
        xcb_window_t window;
        QRect rect;
    };
    // How long connecting may take. A local server answers in a few
    // milliseconds; a stop signal must be honoured well within 0.2 s.
    static constexpr std::chrono::milliseconds kConnectWait{150};
    static constexpr size_t kKept = 256;
    static constexpr int kIds = 64; // graphics contexts: a few per depth
    static constexpr int kNetworkBuffer = 64 * 1024;
    static constexpr int kMomentMs = 2; // a fast link frees the buffer well within it

    xcb_connection_t* app_; // Qt's
    xcb_connection_t* c_;
    int fd_;
    size_t maxRequestBytes_ = 0;
    std::vector<uint32_t> ids_; // set aside before we took the socket
    X11Requests out_;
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

} // namespace rt
