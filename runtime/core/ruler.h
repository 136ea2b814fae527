#pragma once
// Measuring out one axis of a user coordinate system: the round step of a
// coordinate grid, the values its lines stand at, and how precisely a
// coordinate along it is worth writing. Numbers are written as a Russian
// desktop writes them, with a decimal comma. Pure C++.
#include <string>
#include <vector>

namespace rt {

// The step of 1, 2 or 5 × 10ⁿ that divides an axis of this extent (its
// length in user units, either sign) into at most 10 parts: 4 to 10 lines
// across. 0 for an extent that is zero or not finite.
double gridStep(double extent);

// The multiples of step between from and to (either order, both included),
// in increasing order; none for a step that is not positive, and none when
// there would be more than a few hundred.
std::vector<double> gridValues(double from, double to, double step);

// The power of ten to which a coordinate along an axis of this extent is
// worth giving: three significant digits of the extent (350 → 1, 20 → 0.1,
// 9135 → 10).
double readoutResolution(double extent);

// value rounded to a multiple of resolution (a power of ten) and written
// with as many decimals as that needs: "12", "-3,5", "0,25", "1230".
std::string axisNumber(double value, double resolution);

// The readout of a pointer at user (x, y) on an area extending width by
// height user units: "x = 12,5; y = -3,0".
std::string readoutText(double x, double y, double width, double height);

} // namespace rt
