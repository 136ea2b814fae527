#include "screen/waylandpush.h"
#include "screen/guarded.h"
#include "screen/platform.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <qpa/qplatformnativeinterface.h>
#include <qpa/qplatformwindow.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>
#include <unordered_map>
#include <vector>
#include <wayland-client.h>

namespace rt {

namespace {

using Clock = std::chrono::steady_clock;
// A picture that has stood this long goes to the compositor even while a
// frame is pending.
constexpr auto standing = std::chrono::microseconds(500);

// Sends what is queued on the connection, waiting a little while the socket is full.
void flush(wl_display* d)
{
    for (int tries = 0; wl_display_flush(d) < 0 && errno == EAGAIN && tries < 100; ++tries) {
        pollfd p{wl_display_get_fd(d), POLLOUT, 0};
        poll(&p, 1, 10);
    }
}

struct Buffer {
    wl_buffer* buffer = nullptr;
    uint8_t* pixels = nullptr;
    size_t bytes = 0;
    QSize size;
    QRect stale;       // where it differs from the canvas's picture
    bool busy = false; // committed, not yet released by the compositor
    bool retired = false;
};

class Presenter;

} // namespace

// Our part of Qt's connection: a queue of our own, the globals bound on it,
// and the thread that reads the connection for that queue and commits
// pictures that are due while the program's handler runs. The queue is
// dispatched only under the mutex: the compositor's events for a surface
// reach its presenter while the main thread can neither change nor destroy
// it.
class WaylandLink {
public:
    explicit WaylandLink(wl_display* d);
    ~WaylandLink();

    bool usable() const { return compositor && subcompositor && shm && wake_ >= 0; }

    // The canvas's presenter; made (a child of the canvas, going with it)
    // only where asked to.
    Presenter* presenter(QWidget& canvas) EXCLUDES(mutex);
    Presenter* makePresenter(QWidget& canvas) EXCLUDES(mutex);
    void remove(QWidget& canvas) EXCLUDES(mutex);

    // Has the thread look again at what is due.
    void wake();

    wl_display* const display;
    wl_compositor* compositor = nullptr;
    wl_subcompositor* subcompositor = nullptr;
    wl_shm* shm = nullptr;
    Mutex mutex;
    std::condition_variable_any releasedBuffer; // waited on with the mutex

private:
    void run() EXCLUDES(mutex);

    wl_event_queue* queue_ = nullptr;
    wl_display* wrapper_ = nullptr;
    wl_registry* registry_ = nullptr;
    int wake_ = -1;
    bool stopping_ GUARDED_BY(mutex) = false;
    std::thread thread_;
    std::unordered_map<const QWidget*, Presenter*> presenters_ GUARDED_BY(mutex);
};

namespace {

// One canvas's own surface, placed over it as a sub-surface of its window's
// surface, with the buffers it shows. Everything the link's thread touches
// is guarded by the link's mutex; the compositor's events for it come under
// that mutex too.
class Presenter : public QObject {
public:
    Presenter(WaylandLink& link, QWidget& canvas);
    ~Presenter() override;

    // Shows changed of image. False where the canvas must go through Qt.
    bool push(const QImage& image, const QRect& changed, bool fromPaint) EXCLUDES(link_.mutex);
    // Takes the surface off the screen; Qt's painting of the canvas shows again.
    void unmap() EXCLUDES(link_.mutex);

    // The link's mutex, which guards it.
    Mutex& mutex() const RETURN_CAPABILITY(link_.mutex) { return link_.mutex; }

    // Under the link's mutex, from either thread.
    void commitLocked() REQUIRES(link_.mutex);
    bool due(Clock::time_point now) const REQUIRES(link_.mutex)
    {
        return pending_ && (!frame_ || now - lastPresent_ >= standing);
    }
    bool waiting() const REQUIRES(link_.mutex) { return pending_ != nullptr; }
    Clock::time_point deadline() const REQUIRES(link_.mutex) { return lastPresent_ + standing; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The compositor's events, dispatched on the link's thread (or on the
    // main thread's round trip) with the mutex held.
    static void frameDone(void* data, wl_callback* cb, uint32_t);
    static void released(void* data, wl_buffer* buffer);
    void frameDoneLocked(wl_callback* cb) REQUIRES(link_.mutex);
    void releasedLocked(wl_buffer* buffer) REQUIRES(link_.mutex);

    bool placeLocked(QWindow* window, wl_surface* parent, double ratio) REQUIRES(link_.mutex);
    Buffer* claimLocked(const QSize& size) REQUIRES(link_.mutex);
    bool allocate(Buffer& b, const QSize& size) REQUIRES(link_.mutex);
    void showLocked(Buffer& b, const QImage& image, const QRect& rect, bool placed) REQUIRES(link_.mutex);
    void destroyLocked() REQUIRES(link_.mutex);
    bool shown() EXCLUDES(link_.mutex);

    WaylandLink& link_;
    QWidget& canvas_;
    wl_surface* surface_ GUARDED_BY(link_.mutex) = nullptr;
    wl_subsurface* subsurface_ GUARDED_BY(link_.mutex) = nullptr;
    wl_surface* parent_ GUARDED_BY(link_.mutex) = nullptr;
    QPointer<QWindow> window_; // the main thread's
    QSize committedSize_ GUARDED_BY(link_.mutex); // of the buffer last committed
    QPoint position_ GUARDED_BY(link_.mutex);
    int scale_ GUARDED_BY(link_.mutex) = 0;
    std::array<std::unique_ptr<Buffer>, 4> buffers_ GUARDED_BY(link_.mutex);
    std::vector<std::unique_ptr<Buffer>> retired_ GUARDED_BY(link_.mutex); // busy buffers of an old size
    Buffer* pending_ GUARDED_BY(link_.mutex) = nullptr; // holds the latest picture, not yet committed
    QRect damage_ GUARDED_BY(link_.mutex);               // buffer pixels changed since the last commit
    wl_callback* frame_ GUARDED_BY(link_.mutex) = nullptr;
    Clock::time_point lastPresent_ GUARDED_BY(link_.mutex);
    bool inRepaint_ = false; // the main thread's
};

} // namespace

WaylandLink::WaylandLink(wl_display* d) : display(d)
{
    queue_ = wl_display_create_queue(display);
    wrapper_ = static_cast<wl_display*>(wl_proxy_create_wrapper(display));
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapper_), queue_);
    registry_ = wl_display_get_registry(wrapper_);
    static const wl_registry_listener listener = {
        [](void* data, wl_registry* r, uint32_t name, const char* interface, uint32_t version) {
            auto* self = static_cast<WaylandLink*>(data);
            if (!std::strcmp(interface, wl_compositor_interface.name) && version >= 4)
                self->compositor = static_cast<wl_compositor*>(wl_registry_bind(r, name, &wl_compositor_interface, 4));
            else if (!std::strcmp(interface, wl_subcompositor_interface.name))
                self->subcompositor =
                    static_cast<wl_subcompositor*>(wl_registry_bind(r, name, &wl_subcompositor_interface, 1));
            else if (!std::strcmp(interface, wl_shm_interface.name))
                self->shm = static_cast<wl_shm*>(wl_registry_bind(r, name, &wl_shm_interface, 1));
        },
        [](void*, wl_registry*, uint32_t) {},
    };
    wl_registry_add_listener(registry_, &listener, this);
    if (wl_display_roundtrip_queue(display, queue_) < 0)
        return;
    wake_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (usable())
        thread_ = std::thread([this] { run(); });
}

WaylandLink::~WaylandLink()
{
    // The surfaces of the canvases still there go first, each with its presenter.
    std::vector<Presenter*> left;
    {
        MutexLock g(mutex);
        for (auto& [canvas, p] : presenters_)
            left.push_back(p);
    }
    for (Presenter* p : left)
        delete p;
    if (thread_.joinable()) {
        {
            MutexLock g(mutex);
            stopping_ = true;
        }
        wake();
        thread_.join();
    }
    if (wake_ >= 0)
        close(wake_);
    if (compositor)
        wl_compositor_destroy(compositor);
    if (subcompositor)
        wl_subcompositor_destroy(subcompositor);
    if (shm)
        wl_shm_destroy(shm);
    if (registry_)
        wl_registry_destroy(registry_);
    if (wrapper_)
        wl_proxy_wrapper_destroy(wrapper_);
    flush(display);
    if (queue_)
        wl_event_queue_destroy(queue_);
}

Presenter* WaylandLink::presenter(QWidget& canvas)
{
    MutexLock g(mutex);
    auto it = presenters_.find(&canvas);
    return it == presenters_.end() ? nullptr : it->second;
}

Presenter* WaylandLink::makePresenter(QWidget& canvas)
{
    if (Presenter* p = presenter(canvas))
        return p;
    auto* p = new Presenter(*this, canvas);
    MutexLock g(mutex);
    presenters_[&canvas] = p;
    return p;
}

void WaylandLink::remove(QWidget& canvas)
{
    MutexLock g(mutex);
    presenters_.erase(&canvas);
}

void WaylandLink::wake()
{
    const uint64_t one = 1;
    [[maybe_unused]] ssize_t n = write(wake_, &one, sizeof one);
}

void WaylandLink::run()
{
    const int fd = wl_display_get_fd(display);
    for (;;) {
        timespec wait{1, 0};
        {
            MutexLock g(mutex);
            while (wl_display_prepare_read_queue(display, queue_) != 0)
                wl_display_dispatch_queue_pending(display, queue_);
            if (stopping_) {
                wl_display_cancel_read(display);
                return;
            }
            const auto now = Clock::now();
            auto soonest = now + std::chrono::seconds(1);
            bool timed = false;
            for (auto& [canvas, p] : presenters_) {
                p->mutex().assertHeld(); // the link's
                if (p->waiting())
                    soonest = std::min(soonest, p->deadline()), timed = true;
            }
            if (timed) {
                const auto ns = std::max<long long>(
                    0, std::chrono::duration_cast<std::chrono::nanoseconds>(soonest - now).count());
                wait = {time_t(ns / 1000000000), long(ns % 1000000000)};
            }
        }
        flush(display);
        pollfd fds[2] = {{fd, POLLIN, 0}, {wake_, POLLIN, 0}};
        const int n = ppoll(fds, 2, &wait, nullptr);
        if (n > 0 && (fds[0].revents & (POLLIN | POLLERR | POLLHUP))) {
            if (wl_display_read_events(display) < 0)
                return; // the connection is gone; Qt reports it
        } else {
            wl_display_cancel_read(display);
        }
        if (n > 0 && (fds[1].revents & POLLIN)) {
            uint64_t count;
            [[maybe_unused]] ssize_t r = read(wake_, &count, sizeof count);
        }
        MutexLock g(mutex);
        wl_display_dispatch_queue_pending(display, queue_);
        const auto now = Clock::now();
        for (auto& [canvas, p] : presenters_) {
            p->mutex().assertHeld(); // the link's
            if (p->due(now))
                p->commitLocked();
        }
    }
}

WaylandLink* openWaylandLink(wl_display* qt)
{
    auto link = std::make_unique<WaylandLink>(qt);
    return link->usable() ? link.release() : nullptr;
}

void closeWaylandLink(WaylandLink* link) { delete link; }

namespace {

Presenter::Presenter(WaylandLink& link, QWidget& canvas) : QObject(&canvas), link_(link), canvas_(canvas)
{
    canvas_.installEventFilter(this);
}

Presenter::~Presenter()
{
    {
        MutexLock g(link_.mutex);
        destroyLocked();
    }
    if (window_)
        window_->removeEventFilter(this);
    flush(link_.display);
    link_.remove(canvas_);
}

bool Presenter::eventFilter(QObject*, QEvent* event)
{
    // A hidden window loses its surface, and a hidden canvas must not show.
    if (event->type() == QEvent::Hide)
        unmap();
    return false;
}

bool Presenter::shown()
{
    MutexLock g(link_.mutex);
    return surface_ != nullptr;
}

void Presenter::unmap()
{
    {
        MutexLock g(link_.mutex);
        if (!surface_)
            return;
        destroyLocked();
    }
    flush(link_.display);
    canvas_.update(); // Qt's copy of the canvas was not kept up while ours showed
}

void Presenter::destroyLocked()
{
    if (frame_)
        wl_callback_destroy(frame_);
    frame_ = nullptr;
    pending_ = nullptr;
    damage_ = QRect();
    for (auto& b : buffers_)
        if (b) {
            wl_buffer_destroy(b->buffer);
            munmap(b->pixels, b->bytes);
            b.reset();
        }
    for (auto& b : retired_) {
        wl_buffer_destroy(b->buffer);
        munmap(b->pixels, b->bytes);
    }
    retired_.clear();
    if (subsurface_)
        wl_subsurface_destroy(subsurface_);
    if (surface_)
        wl_surface_destroy(surface_);
    subsurface_ = nullptr;
    surface_ = nullptr;
    parent_ = nullptr;
    scale_ = 0;
    committedSize_ = QSize();
}

bool Presenter::allocate(Buffer& b, const QSize& size)
{
    const int stride = size.width() * 4;
    b.bytes = size_t(stride) * size.height();
    const int fd = memfd_create("canvas", MFD_CLOEXEC);
    if (fd < 0)
        return false;
    if (ftruncate(fd, off_t(b.bytes)) < 0) {
        close(fd);
        return false;
    }
    void* p = mmap(nullptr, b.bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (p == MAP_FAILED) {
        close(fd);
        return false;
    }
    wl_shm_pool* pool = wl_shm_create_pool(link_.shm, fd, int32_t(b.bytes));
    b.buffer = wl_shm_pool_create_buffer(pool, 0, size.width(), size.height(), stride, WL_SHM_FORMAT_XRGB8888);
    wl_shm_pool_destroy(pool);
    close(fd);
    b.pixels = static_cast<uint8_t*>(p);
    b.size = size;
    b.stale = QRect(QPoint(0, 0), size);
    static const wl_buffer_listener listener = {&Presenter::released};
    wl_buffer_add_listener(b.buffer, &listener, this);
    return true;
}

void Presenter::released(void* data, wl_buffer* buffer)
{
    auto* self = static_cast<Presenter*>(data);
    self->link_.mutex.assertHeld(); // our queue is dispatched under it
    self->releasedLocked(buffer);
}

void Presenter::frameDone(void* data, wl_callback* cb, uint32_t)
{
    auto* self = static_cast<Presenter*>(data);
    self->link_.mutex.assertHeld();
    self->frameDoneLocked(cb);
}

void Presenter::releasedLocked(wl_buffer* buffer)
{
    for (auto& b : buffers_)
        if (b && b->buffer == buffer)
            b->busy = false;
    for (auto it = retired_.begin(); it != retired_.end(); ++it)
        if ((*it)->buffer == buffer) {
            wl_buffer_destroy(buffer);
            munmap((*it)->pixels, (*it)->bytes);
            retired_.erase(it);
            break;
        }
    link_.releasedBuffer.notify_all();
}

void Presenter::frameDoneLocked(wl_callback* cb)
{
    if (cb != frame_)
        return;
    wl_callback_destroy(frame_);
    frame_ = nullptr;
    if (pending_)
        commitLocked();
}

void Presenter::commitLocked()
{
    Buffer* b = pending_;
    if (!b || !surface_)
        return;
    wl_surface_attach(surface_, b->buffer, 0, 0);
    if (b->size != committedSize_)
        damage_ = QRect(QPoint(0, 0), b->size);
    committedSize_ = b->size;
    if (!damage_.isEmpty())
        wl_surface_damage_buffer(surface_, damage_.x(), damage_.y(), damage_.width(), damage_.height());
    if (!frame_) {
        static const wl_callback_listener listener = {&Presenter::frameDone};
        frame_ = wl_surface_frame(surface_);
        wl_callback_add_listener(frame_, &listener, this);
    }
    wl_surface_commit(surface_);
    b->busy = true;
    pending_ = nullptr;
    damage_ = QRect();
}

// Puts our surface over the canvas in the window's surface. True when the
// window's surface must be committed for that to show.
bool Presenter::placeLocked(QWindow* window, wl_surface* parent, double ratio)
{
    bool moved = false;
    if (parent != parent_ || !surface_) {
        destroyLocked();
        surface_ = wl_compositor_create_surface(link_.compositor);
        subsurface_ = wl_subcompositor_get_subsurface(link_.subcompositor, surface_, parent);
        wl_subsurface_set_desync(subsurface_); // our commits show without the window's
        wl_region* none = wl_compositor_create_region(link_.compositor);
        wl_surface_set_input_region(surface_, none); // clicks go to the window beneath
        wl_region_destroy(none);
        parent_ = parent;
        moved = true;
    }
    if (window != window_) {
        if (window_)
            window_->removeEventFilter(this);
        window_ = window;
        window_->installEventFilter(this);
    }
    // The window's surface begins at its decoration's corner.
    const QMargins frame = window->frameMargins();
    const QPoint at = canvas_.mapTo(canvas_.window(), QPoint(0, 0)) + QPoint(frame.left(), frame.top());
    if (moved || at != position_) {
        wl_subsurface_set_position(subsurface_, at.x(), at.y());
        position_ = at;
        moved = true;
    }
    const int k = int(ratio);
    if (k != scale_) {
        wl_surface_set_buffer_scale(surface_, k);
        scale_ = k;
    }
    return moved;
}

Buffer* Presenter::claimLocked(const QSize& size)
{
    // A new size: the old buffers go once the compositor lets them go.
    for (auto& b : buffers_)
        if (b && b->size != size) {
            if (b.get() == pending_)
                pending_ = nullptr;
            if (b->busy) {
                retired_.push_back(std::move(b));
            } else {
                wl_buffer_destroy(b->buffer);
                munmap(b->pixels, b->bytes);
                b.reset();
            }
        }
    if (pending_)
        return pending_;
    const auto until = Clock::now() + std::chrono::seconds(2);
    for (;;) {
        for (auto& b : buffers_)
            if (b && !b->busy)
                return b.get();
        for (auto& b : buffers_)
            if (!b) {
                auto fresh = std::make_unique<Buffer>();
                if (!allocate(*fresh, size))
                    return nullptr;
                b = std::move(fresh);
                wl_region* opaque = wl_compositor_create_region(link_.compositor);
                wl_region_add(opaque, 0, 0, size.width(), size.height()); // surface units, enough
                wl_surface_set_opaque_region(surface_, opaque);
                wl_region_destroy(opaque);
                return b.get();
            }
        // Every buffer is on the compositor's side: its releases come on our thread.
        if (link_.releasedBuffer.wait_until(link_.mutex, until) == std::cv_status::timeout)
            return nullptr;
    }
}

bool Presenter::push(const QImage& image, const QRect& changed, bool fromPaint)
{
    if (fromPaint && !shown())
        return false; // Qt's painting alone shows the canvas
    QWindow* window = canvas_.window()->windowHandle();
    QPlatformWindow* platform = window ? window->handle() : nullptr;
    const double ratio = canvas_.devicePixelRatioF();
    // Our buffer maps one to one onto the window's only at the window's own
    // whole-number scale (no scale factor of Qt's own on top).
    if (!platform || !window->isExposed() || ratio != platform->devicePixelRatio() || ratio != int(ratio)) {
        unmap();
        return false;
    }
    auto* parent = static_cast<wl_surface*>(
        QGuiApplication::platformNativeInterface()->nativeResourceForWindow("surface", window));
    if (!parent) {
        unmap();
        return false;
    }
    const QRect rect = changed & image.rect();
    bool placed;
    Buffer* b;
    {
        MutexLock lock(link_.mutex);
        placed = placeLocked(window, parent, ratio);
        b = claimLocked(image.size());
        if (b)
            showLocked(*b, image, rect, placed);
    }
    if (!b) {
        unmap();
        return false;
    }
    flush(link_.display);
    if (placed && !fromPaint && !inRepaint_) {
        // The window's surface places ours when it is next committed: now.
        inRepaint_ = true;
        canvas_.repaint();
        inRepaint_ = false;
        flush(link_.display);
    }
    return true;
}

// Copies into b what it lacks of the picture and has it committed.
void Presenter::showLocked(Buffer& buffer, const QImage& image, const QRect& rect, bool placed)
{
    Buffer* b = &buffer;
    // What this buffer lacks of the picture, and what the others now lack.
    const QRect copy = b->stale | rect;
    for (auto& other : buffers_)
        if (other && other.get() != b && !rect.isEmpty())
            other->stale |= rect;
    b->stale = QRect();
    const int stride = image.width() * 4;
    for (int y = copy.top(); y <= copy.bottom() && !copy.isEmpty(); ++y)
        std::memcpy(b->pixels + size_t(y) * stride + copy.x() * 4, image.constScanLine(y) + copy.x() * 4,
                    size_t(copy.width()) * 4);
    damage_ |= placed ? image.rect() : rect;
    const bool first = !pending_;
    pending_ = b;
    lastPresent_ = Clock::now();
    if (!frame_)
        commitLocked();
    else if (first)
        link_.wake(); // the thread commits it when due
}

} // namespace

bool pushToWayland(QWidget& canvas, const QImage& image, const QRect& changed, bool covered)
{
    Platform* platform = Platform::current();
    WaylandLink* link = !platform ? nullptr : covered ? platform->madeWaylandLink() : platform->waylandLink();
    if (!link)
        return false;
    // Only a canvas drawn straight into its top-level window, with nothing
    // above it, can have a surface over it.
    if (covered || canvas.internalWinId() || canvas.nativeParentWidget() != canvas.window()) {
        if (Presenter* p = link->presenter(canvas))
            p->unmap();
        return false;
    }
    return link->makePresenter(canvas)->push(image, changed, false);
}

void paintedOnWayland(QWidget& canvas, const QImage& image, const QRect& painted)
{
    if (Platform* platform = Platform::current())
        if (WaylandLink* link = platform->madeWaylandLink())
            if (Presenter* p = link->presenter(canvas))
                p->push(image, painted, true);
}

void flushWayland()
{
    // Qt sends its requests only when its event loop runs or it waits for a
    // buffer; a handler that keeps drawing would show nothing until then.
    if (Platform* platform = Platform::current())
        if (wl_display* d = platform->wayland())
            flush(d);
}

} // namespace rt
