#include "rt/surface.h"

#include "duringrun.h"
#include "picture.h"
#include "rt/ending.h"
#include "rt/error.h"
#include "surfaceobserver.h"
#include "usermap.h"
#include "farfigure.h"
#include "lesson/stepping.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <optional>

namespace rt {

namespace {

// User coordinates to device pixels, in double precision.
struct Mapping : UserMap {
    static Mapping of(const ScaleRect& s, const Picture& p)
    {
        return {UserMap::of(s, p.ratio(), p.deviceWidth(), p.deviceHeight())};
    }
    double column(float ux) const { return UserMap::column(double(ux)); }
    double row(float uy) const { return UserMap::row(double(uy)); }
    double x(float ux) const { return UserMap::x(double(ux)); }
    double y(float uy) const { return UserMap::y(double(uy)); }

    // Where a figure aims for a point: at `offset` in the pixel the point
    // falls in (0 for the pixel's index as Raster::line takes it, else the
    // figure's centre in the pixel), or, for a point far away, at the point
    // itself, exactly: its device position less the half pixel that the
    // pixel's centre lies in from its corner, plus `offset`.
    ExactPoint aim(Point p, double offset) const
    {
        if (!isFar(x(p.x)) && !isFar(y(p.y)))
            return {column(p.x) + offset, row(p.y) + offset};
        return {exactly(p.x, left, sx, offset - 0.5), exactly(p.y, top, sy, offset - 0.5)};
    }
    static exact::Sum exactly(float u, double origin, double scale, double shift)
    {
        return (exact::Sum(u) - origin) * scale + shift;
    }
};

int deviceWidth(int drawWidth, double ratio) { return std::max(1, int(std::lround(drawWidth * ratio))); }

// Where a figure w pixels wide is centred on pixel i: the pixel's centre for
// odd w, its lower-right corner for even w, so that w pixels are covered
// (i - (w - 1) / 2 .. i + w / 2), as Raster::strokeRect covers them. At a
// device ratio of 2 that corner is the centre of the logical pixel.
double figureCentre(double i, int w) { return i + (w % 2 ? 0.5 : 1.0); }

} // namespace

Surface::Surface(Picture* picture) : picture_(picture) {}
namespace {
SurfaceObserver* observer = nullptr;
}

void observeSurfaces(SurfaceObserver* o) { observer = o; }

Surface::~Surface()
{
    if (observer)
        observer->gone(*this);
}

void Surface::record(const GraphicsCall& call)
{
    if (observer)
        observer->called(*this, call);
}

void Surface::Scale(Point upperLeft, Point lowerRight, Where where)
{
    double w = double(lowerRight.x) - upperLeft.x, h = double(lowerRight.y) - upperLeft.y;
    if (w == 0 || h == 0 || !std::isfinite(w) || !std::isfinite(h))
        throw RuntimeError(ErrorCode::InvalidArgument,
                           "Scale: ширина или высота системы координат равна нулю");
    scale_ = {upperLeft.x, upperLeft.y, w, h, false};
    picture_->setUserScale(scale_);
    record({.kind = GraphicsCall::Kind::Scale, .a = upperLeft, .b = lowerRight, .site = detail::siteIndex(where)});
}

void Surface::setDesignScale(double left, double top, double width, double height)
{
    if (width == 0 || height == 0)
        throw RuntimeError(ErrorCode::InvalidArgument, "ширина или высота системы координат равна нулю");
    scale_ = {left, top, width, height, false};
    picture_->setUserScale(scale_);
}

void Surface::setBackColor(Color c)
{
    backColor_ = c;
    picture_->setBackground(c);
}

void Surface::setDrawWidth(int w)
{
    if (w < 1 || w > 32767)
        throw RuntimeError(ErrorCode::InvalidArgument, "DrawWidth " + std::to_string(w) + " — вне 1..32767");
    drawWidth_ = w;
}

SiteIndex Surface::figureAt(const Where& where)
{
    const SiteIndex site = detail::siteIndex(where);
    detail::beforeFigure(site);
    return site;
}

void Surface::Cls(Where where)
{
    figureAt(where);
    picture_->clear();
    current_ = {};
    detail::afterFigure();
}

void Surface::Line(Point from, Point to, LineShape shape, Where where) { Line(from, to, foreColor_, shape, where); }

void Surface::Line(Point from, Point to, Color color, LineShape shape, Where where)
{
    const SiteIndex site = figureAt(where);
    record({GraphicsCall::Kind::Line, from, to, 0, color, shape, {}, site});
    drawLine(from, to, color, shape);
    current_ = to;
}

void Surface::Circle(Point centre, float radius, Where where) { Circle(centre, radius, foreColor_, where); }

void Surface::Circle(Point centre, float radius, Color color, Where where)
{
    const SiteIndex site = figureAt(where);
    record({GraphicsCall::Kind::Circle, centre, {}, radius, color, LineShape::Segment, {}, site});
    drawCircle(centre, radius, color);
    current_ = centre;
}

void Surface::PSet(Point p, Where where) { PSet(p, foreColor_, where); }

void Surface::PSet(Point p, Color color, Where where)
{
    const SiteIndex site = figureAt(where);
    record({GraphicsCall::Kind::PSet, p, {}, 0, color, LineShape::Segment, {}, site});
    drawPoint(p, color);
    current_ = p;
}

void Surface::drawPoint(Point p, Color color)
{
    const Mapping m = Mapping::of(scale_, *picture_);
    Raster r = picture_->raster();
    const double i = m.column(p.x), j = m.row(p.y);
    const int w = deviceWidth(drawWidth_, picture_->ratio());
    const uint32_t c = picture_->resolve(color);
    if (w == 1)
        r.fillRect(i, j, i, j, c);
    else
        r.fillDisk(figureCentre(i, w), figureCentre(j, w), w / 2.0, c); // a round dot, w pixels across
    show(r.takeChanged());
}

void Surface::drawLine(Point from, Point to, Color color, LineShape shape)
{
    const Mapping m = Mapping::of(scale_, *picture_);
    Raster r = picture_->raster();
    const int w = deviceWidth(drawWidth_, picture_->ratio());
    const uint32_t c = picture_->resolve(color);
    if (shape == LineShape::Segment) {
        // Wide lines have round ends, centred as a wide point is.
        const double offset = w == 1 ? 0 : figureCentre(0, w);
        const ExactPoint a = m.aim(from, offset), b = m.aim(to, offset);
        if (a.far() || b.far())
            drawFarLine(r, a, b, w == 1 ? 0 : w / 2.0, c);
        else if (w == 1)
            r.line(a.approxX, a.approxY, b.approxX, b.approxY, c);
        else
            r.fillCapsule(a.approxX, a.approxY, b.approxX, b.approxY, w / 2.0, c);
    } else {
        // A corner beyond the picture by more than the line's width is as
        // good as one on that border: its bands show nowhere.
        const double reach = w + 2.0;
        auto across = [&](double i) { return std::clamp(i, -reach, r.width() + reach); };
        auto down = [&](double j) { return std::clamp(j, -reach, r.height() + reach); };
        const double i0 = across(m.column(from.x)), j0 = down(m.row(from.y));
        const double i1 = across(m.column(to.x)), j1 = down(m.row(to.y));
        if (shape == LineShape::BoxFilled)
            r.fillRect(i0, j0, i1, j1, c);
        if (shape == LineShape::Box || w > 1)
            r.strokeRect(i0, j0, i1, j1, w, c);
    }
    show(r.takeChanged());
}

void Surface::drawCircle(Point centre, float radius, Color color)
{
    // A radius is a length: its sign carries nothing, and a circle of
    // radius 0 is the point at its centre.
    if (radius == 0) {
        drawPoint(centre, color);
        return;
    }
    const Mapping m = Mapping::of(scale_, *picture_);
    Raster r = picture_->raster();
    // The radius is in x units, so the circle is round on screen whatever
    // the y scale.
    // Centred on the pixel the centre falls in, like a point drawn there.
    const int w = deviceWidth(drawWidth_, picture_->ratio());
    const ExactPoint c = m.aim(centre, figureCentre(0, w));
    // The inside in FillColor, the outline over the rest; no pixel twice.
    const bool filled = fillStyle_ == FillStyle::Solid;
    const uint32_t outline = picture_->resolve(color);
    if (c.far()) {
        const exact::Sum rr = exact::Sum(std::fabs(radius)) * std::fabs(m.sx);
        const std::optional<uint32_t> inside = filled ? std::optional(picture_->resolve(fillColor_)) : std::nullopt;
        drawFarRing(r, c, rr - w / 2.0, rr + w / 2.0, outline, inside);
    } else {
        const double rr = std::fabs(double(radius) * m.sx);
        if (!filled)
            r.fillRing(c.approxX, c.approxY, rr - w / 2.0, rr + w / 2.0, outline);
        else if (const uint32_t inside = picture_->resolve(fillColor_); inside == outline)
            r.fillDisk(c.approxX, c.approxY, rr + w / 2.0, outline); // the inside and the ring, pixel for pixel
        else
            r.fillRing(c.approxX, c.approxY, rr - w / 2.0, rr + w / 2.0, outline, inside);
    }
    show(r.takeChanged());
}

void Surface::show(const PixelRect& changed)
{
    if (observer)
        observer->changed(*this, changed);
    picture_->present(changed);
    detail::afterFigure();
    detail::atDrawingCall(); // a close request, an exposure: taken in now and then during a run
    detail::checkpoint(); // a display gone, a stop signal: a running handler stops here
}

void Surface::Print(const Variant& v, Where where)
{
    const SiteIndex site = figureAt(where);
    const std::string text = v.toText();
    record({GraphicsCall::Kind::Print, current_, {}, 0, foreColor_, LineShape::Segment, text, site});
    const Mapping m = Mapping::of(scale_, *picture_);
    const PrintedText printed = picture_->print(text, m.column(current_.x), m.row(current_.y), foreColor_);
    show(printed.changed);
    // The next line starts below, at the same x.
    double next = double(current_.y) + printed.lineHeight / m.sy;
    current_.y = std::isfinite(next) ? float(std::clamp(next, -double(FLT_MAX), double(FLT_MAX))) : current_.y;
}

} // namespace rt
