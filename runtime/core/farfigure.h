#pragma once
// Lines and circles whose ends or centre lie far outside the picture. In
// plain doubles the digits that decide where such a figure crosses the
// picture are lost against the size of its far coordinates (a line between
// ends at ±1e17 would fill blocks of the picture). These are placed with
// exact arithmetic, cut down to the part that can reach the picture, and
// drawn from there as near figures are, so what shows has the precision of
// a figure drawn with its ends at the picture's edge. Pure C++.
#include "exact.h"
#include "raster.h"

#include <cmath>
#include <cstdint>
#include <optional>
#include <utility>

namespace rt {

// Beyond this many pixels from the picture's corner a point is far: it
// falls in no pixel of any screen, so a figure aims at the point itself
// rather than at the pixel it falls in, and is placed exactly.
inline constexpr double kFarPixels = 1073741824.0; // 2^30

inline bool isFar(double device) { return !(std::fabs(device) <= kFarPixels); }

// A point in the raster's coordinates: exactly, and in doubles. A point
// given in doubles is exactly those.
class ExactPoint {
public:
    ExactPoint(double x, double y) : approxX(x), approxY(y) {}
    ExactPoint(exact::Sum x, exact::Sum y)
        : approxX(x.value()), approxY(y.value()), x_(std::move(x)), y_(std::move(y)), exact_(true) {}

    bool far() const { return isFar(approxX) || isFar(approxY); }
    exact::Sum x() const { return exact_ ? x_ : exact::Sum(approxX); }
    exact::Sum y() const { return exact_ ? y_ : exact::Sum(approxY); }

    double approxX, approxY;

private:
    exact::Sum x_, y_;
    bool exact_ = false;
};

// A line between a and b as Raster::line draws it (halfWidth 0), or
// halfWidth wide as Raster::fillCapsule draws it; a or b may be far.
void drawFarLine(Raster& raster, const ExactPoint& a, const ExactPoint& b, double halfWidth, uint32_t color);

// The pixels whose centres lie within distance rOuter of centre and not
// strictly within rInner (none when rInner <= 0), as Raster::fillRing
// draws them, and those strictly within rInner in `inside` if given; the
// centre may be far.
void drawFarRing(Raster& raster, const ExactPoint& centre, const exact::Sum& rInner, const exact::Sum& rOuter,
                 uint32_t color, std::optional<uint32_t> inside = std::nullopt);

} // namespace rt
