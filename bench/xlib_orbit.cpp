#include "xlib_orbit.h"

#include <X11/Xlib.h>

#include <cmath>

namespace {

// 0x00RRGGBB, as a TrueColor visual of depth 24 takes it.
constexpr unsigned long black = 0x000000, blue = 0x0000FF, yellow = 0xFFFF00, cyan = 0x00FFFF;

} // namespace

XlibOrbit::XlibOrbit(int x, int y, int width, int height)
    : width_(width), height_(height), orbitFill_(black)
{
    display_ = XOpenDisplay(nullptr);
    if (!display_)
        return;
    const int screen = DefaultScreen(display_);
    XSetWindowAttributes attributes{};
    attributes.background_pixel = blue;
    attributes.event_mask = ExposureMask;
    attributes.override_redirect = True;
    window_ = XCreateWindow(display_, RootWindow(display_, screen), x, y, width, height, 0, CopyFromParent,
                            InputOutput, CopyFromParent, CWBackPixel | CWEventMask | CWOverrideRedirect,
                            &attributes);
    gc_ = XCreateGC(display_, window_, 0, nullptr);
    XMapWindow(display_, window_);
    XEvent event;
    do
        XNextEvent(display_, &event);
    while (event.type != Expose);
}

XlibOrbit::~XlibOrbit()
{
    if (!display_)
        return;
    if (gc_)
        XFreeGC(display_, gc_);
    if (window_)
        XDestroyWindow(display_, window_);
    XCloseDisplay(display_);
}

void XlibOrbit::figure(double cx, double cy, double radius, unsigned long fill, unsigned long outline)
{
    const int left = int(std::lround(cx - radius)), top = int(std::lround(cy - radius));
    const unsigned size = unsigned(std::lround(2 * radius));
    XSetForeground(display_, gc_, fill);
    XFillArc(display_, window_, gc_, left, top, size, size, 0, 360 * 64);
    XSetForeground(display_, gc_, outline);
    XDrawArc(display_, window_, gc_, left, top, size, size, 0, 360 * 64);
    XFlush(display_);
}

void XlibOrbit::run()
{
    // The same coordinate system: x from -10 to 10 across, y from 10 to -10 down.
    const double sx = width_ / 20.0, sy = -height_ / 20.0;
    auto px = [&](double ux) { return std::floor((ux + 10) * sx) + 0.5; };
    auto py = [&](double uy) { return std::floor((uy - 10) * sy) + 0.5; };
    for (int i = 1; i <= 36000; ++i) {
        figure(px(0), py(0), 8 * sx, orbitFill_, yellow);
        figure(px(0), py(0), 2 * sx, yellow, yellow);
        const double a = i * (6.28 / 360);
        const double ex = px(float(8 * std::sin(a))), ey = py(float(8 * std::cos(a)));
        figure(ex, ey, sx, cyan, cyan);
        figure(ex, ey, sx, blue, blue);
        orbitFill_ = blue;
    }
    XSync(display_, False);
}
