#include "screen/platform.h"

#include <QGuiApplication>
#include <atomic>
#include <qpa/qplatformnativeinterface.h>

// Xlib's name of the display Qt opened; Xlib's header stays out, its
// macros clash with Qt's names.
extern "C" char* XDisplayString(struct _XDisplay*);

namespace rt {

namespace {

std::atomic<Platform*> running{nullptr};
std::atomic<xcb_connection_t*> runningX11{nullptr};

QNativeInterface::QX11Application* x11Of(QGuiApplication& app)
{
    return app.nativeInterface<QNativeInterface::QX11Application>();
}

std::string x11DisplayOf(QGuiApplication& app)
{
    auto* x11 = x11Of(app);
    const char* name = x11 && x11->display() ? XDisplayString(x11->display()) : nullptr;
    return name ? name : "";
}

wl_display* waylandOf()
{
    if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return nullptr;
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    return native ? static_cast<wl_display*>(native->nativeResourceForIntegration("wl_display")) : nullptr;
}

} // namespace

Platform::Platform(QGuiApplication& app)
    : x11_(x11Of(app) ? x11Of(app)->connection() : nullptr), x11Display_(x11DisplayOf(app)), wayland_(waylandOf())
{
    runningX11.store(x11_, std::memory_order_release);
    running.store(this, std::memory_order_release);
}

Platform::~Platform()
{
    running.store(nullptr, std::memory_order_release);
    // Qt's connection outlives us: a thread of Qt's that read it a moment
    // ago still finds it open.
    runningX11.store(nullptr, std::memory_order_release);
    waylandLink_.reset(); // its surfaces, then its thread
    x11Link_.reset();
}

Platform* Platform::current() { return running.load(std::memory_order_acquire); }

xcb_connection_t* Platform::currentX11() { return runningX11.load(std::memory_order_acquire); }

X11Link* Platform::x11Link()
{
    if (!x11Tried_ && x11_) {
        x11Tried_ = true;
        x11Link_.reset(openX11Link(x11_, x11Display_));
    }
    return x11Link_.get();
}

WaylandLink* Platform::waylandLink()
{
    if (!waylandTried_ && wayland_) {
        waylandTried_ = true;
        waylandLink_.reset(openWaylandLink(wayland_));
    }
    return waylandLink_.get();
}

} // namespace rt
