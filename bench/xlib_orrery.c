/* The hand-written client that bench/x11_bench.py races the orrery against:
 *   xlib_orrery WIDTH HEIGHT X Y
 * opens a window of WIDTH × HEIGHT pixels at (X, Y), prints its number, and
 * runs the orrery's 36000 steps (xlib_orbit.c) after every click on it. */
#include "xlib_orbit.h"

#include <stdio.h>
#include <stdlib.h>

int main(int argc, char** argv)
{
    if (argc != 5) {
        fprintf(stderr, "usage: %s WIDTH HEIGHT X Y\n", argv[0]);
        return 2;
    }
    struct xlib_orbit* o = xlib_orbit_open(atoi(argv[3]), atoi(argv[4]), atoi(argv[1]), atoi(argv[2]));
    if (!o) {
        fprintf(stderr, "%s: no X display\n", argv[0]);
        return 2;
    }
    printf("%lu\n", xlib_orbit_window(o));
    fflush(stdout);
    while (xlib_orbit_wait_click(o))
        xlib_orbit_run(o);
    xlib_orbit_close(o);
    return 0;
}
