#pragma once
// What the run time holds of the window system for one application: Qt's
// connection to the X server or the compositor, looked up once, and the
// links the pushes make to it, each with a thread of its own. Made right
// after the application and destroyed before it; every thread of ours
// ends by its destructor at the latest. Internal to the run time.
#include <memory>
#include <string>

class QGuiApplication;
struct xcb_connection_t;
struct wl_display;

namespace rt {

class X11Link;     // screen/x11push.cpp
class WaylandLink; // screen/waylandpush.cpp

// Made and ended by their own files: ending one joins its thread.
X11Link* openX11Link(xcb_connection_t* qt, const std::string& display);
void closeX11Link(X11Link* link);
WaylandLink* openWaylandLink(wl_display* qt); // null where our surfaces cannot be had
void closeWaylandLink(WaylandLink* link);

class Platform {
public:
    explicit Platform(QGuiApplication& app);
    ~Platform();
    Platform(const Platform&) = delete;
    Platform& operator=(const Platform&) = delete;

    // The platform of the running application; null before it is made and
    // once it is gone.
    static Platform* current();
    // Qt's connection to the X server of the running application, or null:
    // safe on any thread, and while the platform goes.
    static xcb_connection_t* currentX11();

    // Qt's connections, null where the application is not on that system.
    xcb_connection_t* x11() const { return x11_; }
    wl_display* wayland() const { return wayland_; }

    // The links, made at the first use on the main thread; null where
    // there is none to be had (not on that system, or, on Wayland, no
    // compositor globals fit).
    X11Link* x11Link();
    WaylandLink* waylandLink();
    // The Wayland link if it is made already, without making it.
    WaylandLink* madeWaylandLink() const { return waylandLink_.get(); }

private:
    struct Close {
        void operator()(X11Link* l) const { closeX11Link(l); }
        void operator()(WaylandLink* l) const { closeWaylandLink(l); }
    };

    xcb_connection_t* const x11_;
    const std::string x11Display_; // the name Qt opened it by, -display or $DISPLAY
    wl_display* const wayland_;
    std::unique_ptr<X11Link, Close> x11Link_;
    bool x11Tried_ = false;
    std::unique_ptr<WaylandLink, Close> waylandLink_;
    bool waylandTried_ = false;
};

} // namespace rt
