#include "screen/waylandpush.h"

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

// Qt's connection to the compositor, or null when the application is not on Wayland.
wl_display* qtDisplay()
{
    static const QGuiApplication* app = nullptr;
    static wl_display* display = nullptr;
    if (qGuiApp != app) {
        app = qGuiApp;
        display = nullptr;
        if (app && QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
            if (QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface())
                display = static_cast<wl_display*>(native->nativeResourceForIntegration("wl_display"));
    }
    return display;
}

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

class Link;

// One canvas's own surface, placed over it as a sub-surface of its window's
// surface, with the buffers it shows. Everything the connection's thread
// touches is guarded by the link's mutex.
class Presenter : public QObject {
public:
    Presenter(Link& link, QWidget& canvas);
    ~Presenter() override;

    // Shows changed of image. False where the canvas must go through Qt.
    bool push(const QImage& image, const QRect& changed, bool fromPaint);
    // Takes the surface off the screen; Qt's painting of the canvas shows again.
    void unmap();

    // Under the link's mutex, from either thread.
    void commitLocked();
    bool due(Clock::time_point now) const { return pending_ && (!frame_ || now - lastPresent_ >= standing); }
    bool waiting() const { return pending_ != nullptr; }
    Clock::time_point deadline() const { return lastPresent_ + standing; }
    void frameDone(wl_callback* cb);
    void released(wl_buffer* b);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool placeLocked(QWindow* window, wl_surface* parent, double ratio);
    Buffer* claimLocked(std::unique_lock<std::mutex>& lock, const QSize& size);
    bool allocate(Buffer& b, const QSize& size);
    void destroyLocked();

    Link& link_;
    QWidget& canvas_;
    wl_surface* surface_ = nullptr;
    wl_subsurface* subsurface_ = nullptr;
    wl_surface* parent_ = nullptr;
    QPointer<QWindow> window_;
    QSize committedSize_; // of the buffer last committed
    QPoint position_;
    int scale_ = 0;
    std::array<std::unique_ptr<Buffer>, 4> buffers_;
    std::vector<std::unique_ptr<Buffer>> retired_; // busy buffers of an old size
    Buffer* pending_ = nullptr; // holds the latest picture, not yet committed
    QRect damage_;               // buffer pixels changed since the last commit
    wl_callback* frame_ = nullptr;
    Clock::time_point lastPresent_;
    bool inRepaint_ = false;
};

// Our part of Qt's connection: a queue of our own, the globals bound on it,
// and the thread that reads the connection for that queue and commits
// pictures that are due while the program's handler runs.
class Link {
public:
    static Link* current(bool create)
    {
        static const QGuiApplication* app = nullptr;
        if (qGuiApp != app) {
            app = qGuiApp;
            tried_ = false;
        }
        if (!instance_ && create && !tried_) {
            tried_ = true;
            if (wl_display* d = qtDisplay()) {
                auto link = std::unique_ptr<Link>(new Link(d));
                if (link->usable())
                    instance_ = link.release();
            }
        }
        return instance_;
    }

    ~Link()
    {
        if (thread_.joinable()) {
            {
                std::lock_guard g(mutex);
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

    Presenter* presenter(QWidget& canvas, bool create)
    {
        auto it = presenters_.find(&canvas);
        if (it != presenters_.end())
            return it->second;
        if (!create)
            return nullptr;
        auto* p = new Presenter(*this, canvas); // a child of the canvas: goes with it
        std::lock_guard g(mutex);
        presenters_[&canvas] = p;
        return p;
    }

    void forget(QWidget& canvas)
    {
        {
            std::lock_guard g(mutex);
            presenters_.erase(&canvas);
        }
        if (presenters_.empty() && instance_ == this) {
            instance_ = nullptr; // the last canvas is gone: so is the thread
            tried_ = false;
            delete this;
        }
    }

    void wake()
    {
        const uint64_t one = 1;
        [[maybe_unused]] ssize_t n = write(wake_, &one, sizeof one);
    }

    wl_display* display;
    wl_compositor* compositor = nullptr;
    wl_subcompositor* subcompositor = nullptr;
    wl_shm* shm = nullptr;
    std::mutex mutex;
    std::condition_variable releasedBuffer;

private:
    explicit Link(wl_display* d) : display(d)
    {
        queue_ = wl_display_create_queue(display);
        wrapper_ = static_cast<wl_display*>(wl_proxy_create_wrapper(display));
        wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapper_), queue_);
        registry_ = wl_display_get_registry(wrapper_);
        static const wl_registry_listener listener = {
            [](void* data, wl_registry* r, uint32_t name, const char* interface, uint32_t version) {
                auto* self = static_cast<Link*>(data);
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

    bool usable() const { return compositor && subcompositor && shm && wake_ >= 0; }

    void run()
    {
        const int fd = wl_display_get_fd(display);
        for (;;) {
            while (wl_display_prepare_read_queue(display, queue_) != 0)
                wl_display_dispatch_queue_pending(display, queue_);
            flush(display);
            timespec wait{1, 0};
            bool timed = false;
            {
                std::lock_guard g(mutex);
                if (stopping_) {
                    wl_display_cancel_read(display);
                    return;
                }
                const auto now = Clock::now();
                auto soonest = now + std::chrono::seconds(1);
                for (auto& [canvas, p] : presenters_)
                    if (p->waiting())
                        soonest = std::min(soonest, p->deadline()), timed = true;
                if (timed) {
                    const auto ns = std::max<long long>(
                        0, std::chrono::duration_cast<std::chrono::nanoseconds>(soonest - now).count());
                    wait = {time_t(ns / 1000000000), long(ns % 1000000000)};
                }
            }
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
            wl_display_dispatch_queue_pending(display, queue_);
            std::lock_guard g(mutex);
            const auto now = Clock::now();
            for (auto& [canvas, p] : presenters_)
                if (p->due(now))
                    p->commitLocked();
        }
    }

    static inline Link* instance_ = nullptr;
    static inline bool tried_ = false;
    wl_event_queue* queue_ = nullptr;
    wl_display* wrapper_ = nullptr;
    wl_registry* registry_ = nullptr;
    int wake_ = -1;
    bool stopping_ = false;
    std::thread thread_;
    std::unordered_map<const QWidget*, Presenter*> presenters_;
};

Presenter::Presenter(Link& link, QWidget& canvas) : QObject(&canvas), link_(link), canvas_(canvas)
{
    canvas_.installEventFilter(this);
}

Presenter::~Presenter()
{
    {
        std::lock_guard g(link_.mutex);
        destroyLocked();
    }
    if (window_)
        window_->removeEventFilter(this);
    flush(link_.display);
    link_.forget(canvas_);
}

bool Presenter::eventFilter(QObject*, QEvent* event)
{
    // A hidden window loses its surface, and a hidden canvas must not show.
    if (event->type() == QEvent::Hide)
        unmap();
    return false;
}

void Presenter::unmap()
{
    if (!surface_)
        return;
    {
        std::lock_guard g(link_.mutex);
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
    static const wl_buffer_listener listener = {[](void* data, wl_buffer* buffer) {
        static_cast<Presenter*>(data)->released(buffer);
    }};
    wl_buffer_add_listener(b.buffer, &listener, this);
    return true;
}

void Presenter::released(wl_buffer* buffer)
{
    std::lock_guard g(link_.mutex);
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

void Presenter::frameDone(wl_callback* cb)
{
    std::lock_guard g(link_.mutex);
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
        static const wl_callback_listener listener = {[](void* data, wl_callback* cb, uint32_t) {
            static_cast<Presenter*>(data)->frameDone(cb);
        }};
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

Buffer* Presenter::claimLocked(std::unique_lock<std::mutex>& lock, const QSize& size)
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
        if (link_.releasedBuffer.wait_until(lock, until) == std::cv_status::timeout)
            return nullptr;
    }
}

bool Presenter::push(const QImage& image, const QRect& changed, bool fromPaint)
{
    if (fromPaint && !surface_)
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
    {
        std::unique_lock lock(link_.mutex);
        placed = placeLocked(window, parent, ratio);
        Buffer* b = claimLocked(lock, image.size());
        if (!b) {
            lock.unlock();
            unmap();
            return false;
        }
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

} // namespace

bool pushToWayland(QWidget& canvas, const QImage& image, const QRect& changed, bool covered)
{
    Link* link = Link::current(!covered);
    if (!link)
        return false;
    // Only a canvas drawn straight into its top-level window, with nothing
    // above it, can have a surface over it.
    if (covered || canvas.internalWinId() || canvas.nativeParentWidget() != canvas.window()) {
        if (Presenter* p = link->presenter(canvas, false))
            p->unmap();
        return false;
    }
    return link->presenter(canvas, true)->push(image, changed, false);
}

void paintedOnWayland(QWidget& canvas, const QImage& image, const QRect& painted)
{
    if (Link* link = Link::current(false))
        if (Presenter* p = link->presenter(canvas, false))
            p->push(image, painted, true);
}

void flushWayland()
{
    // Qt sends its requests only when its event loop runs or it waits for a
    // buffer; a handler that keeps drawing would show nothing until then.
    if (wl_display* d = qtDisplay())
        flush(d);
}

} // namespace rt
