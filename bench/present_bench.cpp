// How fast the run time puts the orrery on an X display, against a minimal
// program drawing the same figures straight on Xlib; the cost of one count
// of the wait; and the memory a run leaves behind. Run on a private Xvfb:
//   bench/on_xvfb.sh build/bin/present_bench [ROUNDS [--skip-counts]]
// (or: cmake --build build --target bench_present)
#include <rt/program.h>
#include "onscreen.h"
#include "testing.h"
#include "form1.h" // drift
#include "formwindow.h"
#include "frm1.h"  // orrery
#include "xlib_orbit.h"

#include <QApplication>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

using bench::Clock;
using bench::seconds;
using bench::showAndSettle;
using bench::timedRun;

long residentKiB()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const auto app = rt::detail::makeApplication(argc, argv); // with the run time's links to the display
    rt::prepareApplication(*app, "orrery");
    if (QGuiApplication::platformName() != "xcb") {
        std::fprintf(stderr, "present_bench needs an X display (platform is %s)\n",
                     qPrintable(QGuiApplication::platformName()));
        return 2;
    }
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const bool skipCounts = argc > 2 && std::strcmp(argv[2], "--skip-counts") == 0;

    frm1& orrery = rt::form<frm1>();
    showAndSettle(orrery);
    const QSize picture = orrery.picture("picAnim").canvas().constImage().size();
    xlib_orbit* reference = xlib_orbit_open(700, 100, picture.width(), picture.height());
    if (!reference) {
        std::fprintf(stderr, "present_bench: no X display for the reference\n");
        return 2;
    }
    std::printf("picture %dx%d device pixels, platform %s\n", picture.width(), picture.height(),
                qPrintable(QGuiApplication::platformName()));

    // The orrery at speed 0 and the reference, alternating.
    std::vector<double> ours, theirs;
    const long rssBefore = residentKiB();
    for (int r = 0; r < rounds; ++r) {
        const long before = residentKiB();
        ours.push_back(timedRun(orrery));
        const long after = residentKiB();
        const auto start = Clock::now();
        xlib_orbit_run(reference);
        theirs.push_back(seconds(start));
        std::printf("round %d: ours %.3f s (%.0f steps/s, RSS %ld -> %ld KiB), Xlib %.3f s (%.0f steps/s)\n", r + 1,
                    ours.back(), 36000 / ours.back(), before, after, theirs.back(), 36000 / theirs.back());
        std::fflush(stdout);
    }
    const long rssAfter = residentKiB();
    const double oursRate = 36000 / median(ours), theirRate = 36000 / median(theirs);
    std::printf("orrery speed 0: ours %.0f steps/s, Xlib reference %.0f steps/s, ratio %.2f\n", oursRate, theirRate,
                oursRate / theirRate);
    std::printf("RSS over %d runs: %ld KiB before, %ld KiB after\n", rounds, rssBefore, rssAfter);

    // The same run with the window hidden: the drawing into the image alone.
    orrery.Hide();
    const double alone = timedRun(orrery);
    std::printf("orrery speed 0, window hidden (drawing alone): %.0f steps/s, %.1f us a step; shown: %.1f us a step\n",
                36000 / alone, alone / 36000 * 1e6, median(ours) / 36000 * 1e6);
    showAndSettle(orrery);

    xlib_orbit_close(reference);
    if (skipCounts) {
        rt::testing::reset();
        return 0;
    }

    // The wait: a run at speed 1 makes 36000 × 100000 counts more.
    orrery.slider("sld1").setValue(1);
    orrery.button("cmdSld").click();
    const double slow = timedRun(orrery);
    std::printf("orrery speed 1: %.3f s, %.2f ns per count of the wait\n", slow,
                (slow - median(ours)) / 3.6e9 * 1e9);

    // drift: 2 100 000 000 counts of its form-level field and 42 rings.
    Form1& drift = rt::form<Form1>();
    showAndSettle(drift);
    const auto start = Clock::now();
    drift.button("Command1").click();
    QGuiApplication::sync();
    const double whole = seconds(start);
    std::printf("drift: %.3f s, %.2f ns per count of the pause\n", whole, whole / 2.1e9 * 1e9);
    rt::testing::reset(); // the forms go before the application
    return 0;
}
