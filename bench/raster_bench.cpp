// The rasteriser alone on the orrery's figures, as the surface hands them
// over (four filled circles a step), with and without
// the figure memory, at device ratios 1 and 2: what a step costs before any
// of it goes to a screen. For profiling:
//   build/bin/raster_bench [STEPS [remembering]]   (the second: with the memory only)
#include "figurememory.h"
#include "raster.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr uint32_t blue = 0xFF0000FF, yellow = 0xFFFFFF00, cyan = 0xFF00FFFF, black = 0xFF000000;

struct Picture {
    int width, height;
    double unit;    // device pixels per user unit across
    double outline; // device pixels
};

// Seconds for `steps` steps on a fresh picture; noted: the changes a push
// would send.
double run(const Picture& p, int steps, bool remember, size_t& noted)
{
    std::vector<uint32_t> bits(size_t(p.width) * p.height, blue);
    rt::FigureMemory memory;
    std::vector<rt::PixelSpan> changes;
    const double half = int(p.outline) % 2 ? 0.5 : 1.0;
    auto px = [&](double ux) { return std::floor((ux + 10) * p.unit) + half; };
    auto py = [&](double uy) { return std::floor((10 - uy) * p.height / 20.0) + half; };
    noted = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 1; i <= steps; ++i) {
        const double a = i * (6.28 / 360);
        const double ex = px(float(8 * std::sin(a))), ey = py(float(8 * std::cos(a)));
        const struct {
            double x, y, r;
            uint32_t fill, line;
        } circles[] = {{px(0), py(0), 8, i == 1 ? black : blue, yellow},
                       {px(0), py(0), 2, yellow, yellow},
                       {ex, ey, 1, cyan, cyan},
                       {ex, ey, 1, blue, blue}};
        for (const auto& c : circles) {
            rt::Raster r(bits.data(), p.width, p.height, p.width);
            r.noteChangesIn(&changes);
            if (remember)
                r.rememberIn(&memory);
            // As the surface draws a filled circle: in one colour a disk,
            // else the inside and the ring around it.
            if (c.fill == c.line)
                r.fillDisk(c.x, c.y, c.r * p.unit + p.outline / 2, c.line);
            else
                r.fillRing(c.x, c.y, c.r * p.unit - p.outline / 2, c.r * p.unit + p.outline / 2, c.line, c.fill);
            noted += changes.size();
            changes.clear();
        }
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv)
{
    const int steps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 36000;
    const bool only = argc > 2;
    for (const Picture& p : {Picture{189, 181, 9.45, 1}, Picture{378, 362, 18.9, 2}})
        for (bool remember : {false, true}) {
            if (only && !remember)
                continue;
            std::vector<double> t;
            size_t noted = 0;
            for (int round = 0; round < 5; ++round)
                t.push_back(run(p, steps, remember, noted));
            std::sort(t.begin(), t.end());
            std::printf("%dx%d, %s: %.2f us a step (%.2f..%.2f), %.1f changed spans a step\n", p.width, p.height,
                        remember ? "with the figure memory" : "without it     ", t[2] / steps * 1e6,
                        t[0] / steps * 1e6, t[4] / steps * 1e6, double(noted) / steps);
        }
    return 0;
}
