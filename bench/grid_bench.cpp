// What the coordinate grid costs an animation: orrery's speed-0 run with
// the grid off and on, alternating in one process, on an X display (where
// without the grid each figure goes straight to the window, and with it
// through the canvas's own paint, which lays the grid over it). Run on a
// private Xvfb:
//   bench/on_xvfb.sh build/bin/grid_bench [ROUNDS]
// (or: cmake --build build --target bench_grid)
#include "frm1.h" // orrery
#include "formwindow.h"
#include "picture/picturetools.h"
#include <rt/program.h>
#include "onscreen.h"
#include "testing.h"

#include <QApplication>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using bench::showAndSettle;
using bench::timedRun;

struct Spread {
    double median, low, high; // median, lowest, highest
};

Spread spread(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return {v[v.size() / 2], v.front(), v.back()};
}

} // namespace

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const auto app = rt::detail::makeApplication(argc, argv); // with the run time's links to the display
    rt::prepareApplication(*app, "orrery");
    if (QGuiApplication::platformName() != "xcb") {
        std::fprintf(stderr, "grid_bench needs an X display (platform is %s)\n",
                     qPrintable(QGuiApplication::platformName()));
        return 2;
    }
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    frm1& orrery = rt::form<frm1>();
    showAndSettle(orrery);
    rt::SurfaceTools& tools = *rt::SurfaceTools::of(orrery.picture("picAnim").canvas());

    std::vector<double> off, on;
    for (int r = 0; r < rounds; ++r) {
        // Which side goes first alternates too.
        for (int side = 0; side < 2; ++side) {
            const bool grid = (side + r) % 2 == 1;
            tools.grid().show(grid ? rt::Shown::On : rt::Shown::Off);
            QCoreApplication::processEvents();
            (grid ? on : off).push_back(timedRun(orrery));
            QCoreApplication::processEvents(); // what the run left to paint, outside the timing
        }
        std::printf("round %d: grid off %.3f s, grid on %.3f s\n", r + 1, off.back(), on.back());
    }
    const Spread a = spread(off), b = spread(on);
    std::printf("orrery speed 0, %d runs each (36000 steps a run)\n", rounds);
    std::printf("  grid off: median %.3f s (%.0f steps/s), range %.3f-%.3f s\n", a.median, 36000 / a.median, a.low,
                a.high);
    std::printf("  grid on:  median %.3f s (%.0f steps/s), range %.3f-%.3f s\n", b.median, 36000 / b.median, b.low,
                b.high);
    std::printf("  grid on / off: %.2f\n", b.median / a.median);
    rt::testing::reset();
    return 0;
}
