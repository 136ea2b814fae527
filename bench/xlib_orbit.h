/* The yardstick: the orrery's figures drawn by a minimal program straight on
 * Xlib, on a window of its own, each figure flushed to the X server at once.
 * C, so that the stand-alone client (xlib_orrery.c) and the in-process
 * benchmark share one drawing loop. Xlib stays out of this header: its
 * macros clash with Qt's names. */
#ifndef XLIB_ORBIT_H
#define XLIB_ORBIT_H

#ifdef __cplusplus
extern "C" {
#endif

struct xlib_orbit;

/* A window of the given size in pixels at (x, y) on the default screen of
 * its own connection, mapped and exposed; null without a display. */
struct xlib_orbit* xlib_orbit_open(int x, int y, int width, int height);
void xlib_orbit_close(struct xlib_orbit* o);

/* 36000 steps of orbit, Sun, Earth and eraser, as "Пуск" draws them without
 * a wait, each figure filled, outlined and flushed; returns when the server
 * has done everything. */
void xlib_orbit_run(struct xlib_orbit* o);

/* Waits for a click (a button released) on the window; 0 when the
 * connection is gone. */
int xlib_orbit_wait_click(struct xlib_orbit* o);

/* The number of the window, for xdotool. */
unsigned long xlib_orbit_window(const struct xlib_orbit* o);

#ifdef __cplusplus
}
#endif

#endif
