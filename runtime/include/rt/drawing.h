#pragma once
// The value types of drawing that surfaces, canvases and layout tables
// share: a point in user units, the shapes of Line, fill styles, what a
// hidden picture keeps, and the user coordinate system.
#include <rt/value.h>

namespace rt {

// A point in user coordinates, single precision. Built from any number or
// variant; a value beyond the single range is an overflow error.
struct Point {
    float x = 0, y = 0;
    Point() = default;
    template <class X, class Y>
    Point(const X& px, const Y& py) : x(toSingle(px)), y(toSingle(py)) {}
};

enum class LineShape { Segment, Box, BoxFilled };
inline constexpr LineShape Box = LineShape::Box;
inline constexpr LineShape BoxFilled = LineShape::BoxFilled;

enum class FillStyle { Solid = 0, Transparent = 1 };

// What happens to a drawing when its window is hidden or minimised.
enum class Retention { Lost, Kept };

// The user coordinate system: the inner area spans [left, left + width]
// across and [top, top + height] down. Twips is the system in force before
// any Scale: 1440 units to the inch, origin at the top left.
struct ScaleRect {
    double left = 0, top = 0, width = 0, height = 0;
    bool twips = true;
};

} // namespace rt
