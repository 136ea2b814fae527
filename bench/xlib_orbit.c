#include "xlib_orbit.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <math.h>
#include <stdlib.h>

/* 0x00RRGGBB, as a TrueColor visual of depth 24 takes it. */
enum { black = 0x000000, blue = 0x0000FF, yellow = 0xFFFF00, cyan = 0x00FFFF };

struct xlib_orbit {
    Display* display;
    Window window;
    GC gc;
    int width, height;
    unsigned long orbit_fill; /* black until the first step has drawn the orbit */
};

struct xlib_orbit* xlib_orbit_open(int x, int y, int width, int height)
{
    Display* d = XOpenDisplay(NULL);
    if (!d)
        return NULL;
    struct xlib_orbit* o = calloc(1, sizeof *o);
    o->display = d;
    o->width = width;
    o->height = height;
    o->orbit_fill = black;
    const int screen = DefaultScreen(d);
    XSetWindowAttributes attributes = {0};
    attributes.background_pixel = blue;
    attributes.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask;
    attributes.override_redirect = True;
    o->window = XCreateWindow(d, RootWindow(d, screen), x, y, (unsigned)width, (unsigned)height, 0,
                              CopyFromParent, InputOutput, CopyFromParent,
                              CWBackPixel | CWEventMask | CWOverrideRedirect, &attributes);
    XStoreName(d, o->window, "xlib_orrery");
    o->gc = XCreateGC(d, o->window, 0, NULL);
    XMapWindow(d, o->window);
    XEvent event;
    do
        XNextEvent(d, &event);
    while (event.type != Expose);
    return o;
}

void xlib_orbit_close(struct xlib_orbit* o)
{
    if (!o)
        return;
    XFreeGC(o->display, o->gc);
    XDestroyWindow(o->display, o->window);
    XCloseDisplay(o->display);
    free(o);
}

unsigned long xlib_orbit_window(const struct xlib_orbit* o) { return o->window; }

int xlib_orbit_wait_click(struct xlib_orbit* o)
{
    XEvent event;
    do
        if (XNextEvent(o->display, &event) != 0)
            return 0;
    while (event.type != ButtonRelease);
    return 1;
}

/* Filled with fill, outlined in outline; then flushed. */
static void figure(struct xlib_orbit* o, double cx, double cy, double radius, unsigned long fill,
                   unsigned long outline)
{
    const int left = (int)lround(cx - radius), top = (int)lround(cy - radius);
    const unsigned size = (unsigned)lround(2 * radius);
    XSetForeground(o->display, o->gc, fill);
    XFillArc(o->display, o->window, o->gc, left, top, size, size, 0, 360 * 64);
    XSetForeground(o->display, o->gc, outline);
    XDrawArc(o->display, o->window, o->gc, left, top, size, size, 0, 360 * 64);
    XFlush(o->display);
}

void xlib_orbit_run(struct xlib_orbit* o)
{
    /* The same coordinate system: x from -10 to 10 across, y from 10 to -10 down. */
    const double sx = o->width / 20.0, sy = -o->height / 20.0;
#define PX(ux) (floor(((ux) + 10) * sx) + 0.5)
#define PY(uy) (floor(((uy) - 10) * sy) + 0.5)
    for (int i = 1; i <= 36000; ++i) {
        figure(o, PX(0), PY(0), 8 * sx, o->orbit_fill, yellow);
        figure(o, PX(0), PY(0), 2 * sx, yellow, yellow);
        const double a = i * (6.28 / 360);
        const double ex = PX((float)(8 * sin(a))), ey = PY((float)(8 * cos(a)));
        figure(o, ex, ey, sx, cyan, cyan);
        figure(o, ex, ey, sx, blue, blue);
        o->orbit_fill = blue;
    }
#undef PX
#undef PY
    XSync(o->display, False);
}
