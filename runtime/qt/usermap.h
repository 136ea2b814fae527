#pragma once
// A surface's user coordinate system laid on its device pixels, both ways,
// in double precision: what the graphics methods draw by, and what the grid
// and the coordinate readout measure by. Internal to the run time.
#include "rt/drawing.h"

#include <cmath>

namespace rt {

struct UserMap {
    double left, top, sx, sy; // device = (user - left) * s

    // deviceWidth × deviceHeight pixels at this device pixel ratio.
    static UserMap of(const ScaleRect& s, double ratio, int deviceWidth, int deviceHeight)
    {
        if (s.twips)
            return {0, 0, ratio / 15.0, ratio / 15.0};
        return {s.left, s.top, deviceWidth / s.width, deviceHeight / s.height};
    }
    double x(double ux) const { return (ux - left) * sx; }
    double y(double uy) const { return (uy - top) * sy; }
    // The pixel that a point falls in.
    double column(double ux) const { return std::floor(x(ux)); }
    double row(double uy) const { return std::floor(y(uy)); }
    // The user coordinates of a device position.
    double userX(double dx) const { return left + dx / sx; }
    double userY(double dy) const { return top + dy / sy; }
};

} // namespace rt
