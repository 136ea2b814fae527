#include "waylandpush.h"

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

} // namespace

bool pushToWayland(QWidget&, const QImage&, const QRect&, bool) { return false; }

void paintedOnWayland(QWidget&, const QImage&, const QRect&) {}

void flushWayland()
{
    // Qt sends its requests only when its event loop runs or it waits for a
    // buffer; a handler that keeps drawing would show nothing until then.
    if (wl_display* d = qtDisplay())
        flush(d);
}

} // namespace rt
