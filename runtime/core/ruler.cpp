/*
 * Chooses the spacing and positions of grid lines and turns coordinates into text, keeping no
 * state. The 0 that gridStep returns for an unusable extent makes gridValues return no lines,
 * while readoutText gives each axis its own resolution.
 */
#include "ruler.h"

#include <cmath>
#include <cstdio>

namespace rt {

double gridStep(double extent)
{
    const double e = std::fabs(extent);
    if (!(e > 0) || !std::isfinite(e))
        return 0;
    const double wanted = e / 10; // at most 10 parts
    double power = std::pow(10.0, std::floor(std::log10(wanted)));
    for (;;) {
        for (double m : {1.0, 2.0, 5.0}) {
            // A little slack: 100 / 10 is a step of 10, not of 20.
            if (m * power >= wanted * (1 - 1e-9))
                return m * power;
        }
        // Reached when wanted exceeds 5 × power: extent 70 wants 7, so 1, 2 and 5 fail and the
        // next decade gives 10.
        power *= 10;
    }
}

std::vector<double> gridValues(double from, double to, double step)
{
    std::vector<double> out;
    if (!(step > 0) || !std::isfinite(from) || !std::isfinite(to))
        return out;
    const double lo = std::fmin(from, to), hi = std::fmax(from, to);
    // The slack is a billionth of a step: 0.3 / 0.1 comes out just below 3, and a bare floor would
    // lose that line.
    const double first = std::ceil(lo / step - 1e-9), last = std::floor(hi / step + 1e-9);
    if (last - first > 400)
        return out;
    for (double k = first; k <= last; ++k)
        out.push_back(k == 0 ? 0.0 : k * step); // no -0
    return out;
}

double readoutResolution(double extent)
{
    const double e = std::fabs(extent);
    if (!(e > 0) || !std::isfinite(e))
        return 1;
    // The power of ten of the extent's first digit, two places down; the
    // small nudge keeps 100 (not 99.999…) in its own decade.
    return std::pow(10.0, std::floor(std::log10(e) + 1e-12) - 2);
}

std::string axisNumber(double value, double resolution)
{
    if (!std::isfinite(value))
        return "?";
    // Rounding absorbs any error in log10: 0.01 gives -2, hence two decimals; 10 gives 1, hence
    // none.
    const int exponent = int(std::lround(std::log10(resolution)));
    const int decimals = exponent < 0 ? -exponent : 0;
    double rounded = std::round(value / resolution) * resolution;
    if (rounded == 0)
        rounded = 0; // no "-0"
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, rounded);
    std::string s = text;
    for (char& c : s)
        if (c == '.')
            c = ',';
    return s;
}

std::string readoutText(double x, double y, double width, double height)
{
    return "x = " + axisNumber(x, readoutResolution(width)) + "; y = " + axisNumber(y, readoutResolution(height));
}

} // namespace rt
