#include "farfigure.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace rt {

namespace {

struct Box {
    double left, top, right, bottom;
    double centreX() const { return (left + right) / 2; }
    double centreY() const { return (top + bottom) / 2; }
};

// The picture with room around it for a figure's width and its rounding:
// nothing beyond it can touch a pixel.
Box reachOf(const Raster& r, double halfWidth)
{
    const double m = halfWidth + 2;
    return {-m, -m, r.width() - 1 + m, r.height() - 1 + m};
}

// The parameters t of the points p + t·d with from <= p <= to along one axis.
bool clipAxis(double p, double d, double from, double to, double& t0, double& t1)
{
    if (d == 0)
        return p >= from && p <= to;
    double a = (from - p) / d, b = (to - p) / d;
    if (a > b)
        std::swap(a, b);
    t0 = std::max(t0, a);
    t1 = std::min(t1, b);
    return t0 <= t1;
}

// The interval of q where q² + 2·d·q + c <= 0, or nothing. The root away
// from -d is taken from the product of the roots, where cancellation would
// lose it.
std::optional<std::pair<double, double>> belowZero(double d, double c)
{
    const double h = d * d - c;
    if (!(h >= 0))
        return std::nullopt;
    const double root = std::sqrt(h);
    double r1, r2;
    if (d >= 0) {
        r1 = -d - root;
        r2 = r1 != 0 ? c / r1 : 0;
    } else {
        r2 = -d + root;
        r1 = c / r2;
    }
    return std::pair{std::min(r1, r2), std::max(r1, r2)};
}

} // namespace

void drawFarLine(Raster& raster, const ExactPoint& a, const ExactPoint& b, double halfWidth, uint32_t color)
{
    const Box reach = reachOf(raster, halfWidth);
    const double vx = reach.centreX(), vy = reach.centreY();
    const double dx = b.approxX - a.approxX, dy = b.approxY - a.approxY;
    const double len2 = dx * dx + dy * dy;
    if (!(len2 > 0) || !std::isfinite(len2))
        return; // both ends far and at one place: nowhere near the picture
    // The foot of the perpendicular from the middle of the reach: its
    // distance from the line comes from an exact cross product, so it is
    // as precise as the line is near.
    const exact::Sum ax = a.x() - vx, ay = a.y() - vy, bx = b.x() - vx, by = b.y() - vy;
    const double cross = (ax * by - ay * bx).value();
    const double footX = vx + cross / len2 * dy, footY = vy - cross / len2 * dx;
    // The segment as foot + t·(dx, dy), cut to the reach.
    const double ta = ((a.approxX - footX) * dx + (a.approxY - footY) * dy) / len2;
    const double tb = ((b.approxX - footX) * dx + (b.approxY - footY) * dy) / len2;
    double t0 = std::min(ta, tb), t1 = std::max(ta, tb);
    if (!clipAxis(footX, dx, reach.left, reach.right, t0, t1) ||
        !clipAxis(footY, dy, reach.top, reach.bottom, t0, t1))
        return;
    // An end within the reach is near and stays exactly where it was.
    auto at = [&](double t, std::pair<double, double>& p) {
        if (t == ta && !a.far())
            p = {a.approxX, a.approxY};
        else if (t == tb && !b.far())
            p = {b.approxX, b.approxY};
        else
            p = {footX + t * dx, footY + t * dy};
    };
    std::pair<double, double> p0, p1;
    at(t0, p0);
    at(t1, p1);
    if (halfWidth > 0)
        raster.fillCapsule(p0.first, p0.second, p1.first, p1.second, halfWidth, color);
    else
        raster.line(p0.first, p0.second, p1.first, p1.second, color);
}

void drawFarRing(Raster& raster, const ExactPoint& centre, const exact::Sum& rInner, const exact::Sum& rOuter,
                 uint32_t color, std::optional<uint32_t> inside)
{
    const double outer = rOuter.value(), inner = rInner.value();
    if (!(outer >= 0))
        return;
    // Rows are taken relative to the middle of the picture, v. With
    // q = p - v and e = v - centre, a pixel centre p lies within radius r
    // when q² + 2·e·q + s <= 0, s = |e|² - r²: s is exact, the rest is near
    // or only scales what is near.
    const Box reach = reachOf(raster, 0);
    const double vx = reach.centreX(), vy = reach.centreY();
    const exact::Sum ex = exact::Sum(vx) - centre.x(), ey = exact::Sum(vy) - centre.y();
    const exact::Sum distance2 = ex * ex + ey * ey;
    const double sOuter = (distance2 - rOuter * rOuter).value();
    const bool hole = inner > 0;
    const double sInner = hole ? (distance2 - rInner * rInner).value() : 0;
    const double eX = vx - centre.approxX, eY = vy - centre.approxY;
    auto fill = [&](int y, double qFrom, double qTo, uint32_t c) {
        const double from = std::max(vx + qFrom - 0.5, -1.0), to = std::min(vx + qTo - 0.5, double(raster.width()));
        if (from <= to)
            raster.fillRect(from, y, to, y, c);
    };
    // The inside first (when asked for), then the ring: each colour in one
    // pass, as Raster::fillRing sets them.
    for (const bool insidePass : {true, false}) {
        if (insidePass && !inside)
            continue;
        for (int y = 0; y < raster.height(); ++y) {
            const double qy = y + 0.5 - vy;
            const double rowOuter = qy * qy + (2 * eY * qy + sOuter);
            const auto out = belowZero(eX, rowOuter);
            if (!out)
                continue;
            const auto in = hole ? belowZero(eX, qy * qy + (2 * eY * qy + sInner)) : std::nullopt;
            if (insidePass) {
                // The pixels between the ring's two spans.
                if (!in)
                    continue;
                const double from = std::floor(vx + in->first - 0.5) + 1, to = std::ceil(vx + in->second - 0.5) - 1;
                if (from <= to)
                    raster.fillRect(std::max(from, -1.0), y, std::min(to, double(raster.width())), y, *inside);
                continue;
            }
            if (!in) {
                fill(y, out->first, out->second, color);
                continue;
            }
            // Strictly inside the inner circle stays untouched.
            fill(y, out->first, std::min(in->first, out->second), color);
            fill(y, std::max(in->second, out->first), out->second, color);
        }
    }
}

} // namespace rt
