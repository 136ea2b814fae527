#include "screen/x11wire.h"

#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <system_error>
#include <unistd.h>
#include <xcb/xcbext.h>

namespace rt {

std::unique_ptr<Wire> Wire::open(xcb_connection_t* app, const std::string& display)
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
    std::unique_ptr<Wire> wire(new Wire(app, c, std::move(ids)));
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

Wire::~Wire()
{
    // Ends the thread's wait: the connection reads as closed.
    ::shutdown(fd_, SHUT_RDWR);
    if (thread_.joinable())
        thread_.join();
    xcb_disconnect(c_);
}

void Wire::afterQt()
{
    std::free(xcb_get_input_focus_reply(app_, xcb_get_input_focus(app_), nullptr));
}

bool Wire::lostSince(xcb_window_t w, uint64_t& seen, QRegion& lost)
{
    if (seen == 0) {
        // Its exposures are reported from the requests that follow on.
        if (watched_.insert(w).second)
            out_.selectExposures(w);
        seen = count() + 1;
        return true;
    }
    if (count() + 1 == seen) // nothing new: the common case
        return false;
    uint64_t n = seen - 1;
    const bool known = since(w, n, lost);
    seen = n + 1;
    return !known;
}

xcb_gcontext_t Wire::createContext(xcb_window_t w, uint32_t foreground)
{
    if (ids_.empty())
        return 0;
    const xcb_gcontext_t gc = ids_.back();
    ids_.pop_back();
    out_.createContext(gc, w, foreground);
    return gc;
}

bool Wire::flush()
{
    if (out_.empty())
        return true;
    while (write() == Written::Part) {
        pollfd p{fd_, POLLOUT, 0};
        ::poll(&p, 1, -1);
    }
    return !broken_;
}

bool Wire::flushWhatFits()
{
    if (!overNetwork_)
        return flush();
    if (out_.empty())
        return true;
    while (write() == Written::Part) {
        pollfd p{fd_, POLLOUT, 0};
        if (::poll(&p, 1, kMomentMs) <= 0)
            break; // a link slower than the figures come
    }
    return !broken_;
}

bool Wire::since(xcb_window_t w, uint64_t& seen, QRegion& lost)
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

// Writes as much of out_ as the socket takes; what was written goes.
Wire::Written Wire::write()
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

Wire::Wire(xcb_connection_t* app, xcb_connection_t* c, std::vector<uint32_t> ids)
    : app_(app), c_(c), fd_(xcb_get_file_descriptor(c)),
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

// Called should xcb want to write on the connection itself, which nothing
// here asks of it: it learns how many requests were written.
void Wire::giveBack(void* closure)
{
    auto* self = static_cast<Wire*>(closure);
    uint8_t noOperation[4] = {XCB_NO_OPERATION, 0, 1, 0};
    iovec v{noOperation, sizeof noOperation};
    xcb_writev(self->c_, &v, 1, self->out_.count() - self->reported_ + 1);
    self->reported_ = self->out_.count();
}

// A connection to the display of that name that reaches the X server app
// talks to, or null. An atom of a name that only this start knows is made
// on app first and looked up on the new connection: a display of the same
// name may be another server by now. Made on a thread of its own, waited
// for kConnectWait at most; a connection that comes later is closed by
// that thread.
xcb_connection_t* Wire::connectTo(xcb_connection_t* app, const std::string& display)
{
    static int starts = 0;
    char name[64];
    const int n = std::snprintf(name, sizeof name, "_TEACHING_DRAWING_%ld_%d", long(::getpid()), ++starts);
    xcb_intern_atom_reply_t* made = xcb_intern_atom_reply(app, xcb_intern_atom(app, 0, uint16_t(n), name), nullptr);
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

void Wire::run()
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

} // namespace rt
