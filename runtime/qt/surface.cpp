#include "surface.h"

#include "canvas.h"
#include "error.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cfloat>
#include <cmath>

namespace rt {

namespace {

// User coordinates to device pixels, in double precision.
struct Mapping {
    double left, top, sx, sy; // device = (user - left) * s

    static Mapping of(const ScaleRect& s, const Canvas& c)
    {
        const double r = c.ratio();
        if (s.twips)
            return {0, 0, r / 15.0, r / 15.0};
        QSize d = c.deviceSize();
        return {s.left, s.top, d.width() / s.width, d.height() / s.height};
    }
    double x(float ux) const { return (double(ux) - left) * sx; }
    double y(float uy) const { return (double(uy) - top) * sy; }
    // The pixel that a point falls in.
    double column(float ux) const { return std::floor(x(ux)); }
    double row(float uy) const { return std::floor(y(uy)); }
};

int deviceWidth(int drawWidth, double ratio) { return std::max(1, int(std::lround(drawWidth * ratio))); }

// Where a figure w pixels wide is centred on pixel i: the pixel's centre for
// odd w, its lower-right corner for even w, so that w pixels are covered
// (i - (w - 1) / 2 .. i + w / 2), as Raster::strokeRect covers them. At a
// device ratio of 2 that corner is the centre of the logical pixel.
double figureCentre(double i, int w) { return i + (w % 2 ? 0.5 : 1.0); }

} // namespace

Surface::Surface(Canvas* canvas) : canvas_(canvas) {}
Surface::~Surface() = default;

namespace {
bool recordingCalls = false;
}

void Surface::recordCalls(bool on) { recordingCalls = on; }

void Surface::record(GraphicsCall call)
{
    if (recordingCalls)
        calls_.push_back(std::move(call));
}

void Surface::Scale(Point upperLeft, Point lowerRight)
{
    double w = double(lowerRight.x) - upperLeft.x, h = double(lowerRight.y) - upperLeft.y;
    if (w == 0 || h == 0 || !std::isfinite(w) || !std::isfinite(h))
        throw RuntimeError(ErrorCode::InvalidArgument,
                           "Scale: ширина или высота системы координат равна нулю");
    scale_ = {upperLeft.x, upperLeft.y, w, h, false};
    record({GraphicsCall::Kind::Scale, upperLeft, lowerRight});
}

void Surface::setDesignScale(double left, double top, double width, double height)
{
    if (width == 0 || height == 0)
        throw RuntimeError(ErrorCode::InvalidArgument, "ширина или высота системы координат равна нулю");
    scale_ = {left, top, width, height, false};
}

void Surface::setBackColor(Color c)
{
    backColor_ = c;
    canvas_->setBackground(c);
}

void Surface::setDrawWidth(int w)
{
    if (w < 1 || w > 32767)
        throw RuntimeError(ErrorCode::InvalidArgument, "DrawWidth " + std::to_string(w) + " — вне 1..32767");
    drawWidth_ = w;
}

void Surface::Cls()
{
    canvas_->clear();
    current_ = {};
}

void Surface::Line(Point from, Point to, LineShape shape) { Line(from, to, foreColor_, shape); }

void Surface::Line(Point from, Point to, Color color, LineShape shape)
{
    record({GraphicsCall::Kind::Line, from, to, 0, color, shape});
    drawLine(from, to, color, shape);
    current_ = to;
}

void Surface::Circle(Point centre, float radius) { Circle(centre, radius, foreColor_); }

void Surface::Circle(Point centre, float radius, Color color)
{
    record({GraphicsCall::Kind::Circle, centre, {}, radius, color});
    drawCircle(centre, radius, color);
    current_ = centre;
}

void Surface::PSet(Point p) { PSet(p, foreColor_); }

void Surface::PSet(Point p, Color color)
{
    record({GraphicsCall::Kind::PSet, p, {}, 0, color});
    drawPoint(p, color);
    current_ = p;
}

void Surface::drawPoint(Point p, Color color)
{
    const Mapping m = Mapping::of(scale_, *canvas_);
    Raster r = canvas_->raster();
    const double i = m.column(p.x), j = m.row(p.y);
    const int w = deviceWidth(drawWidth_, canvas_->ratio());
    const QRgb c = canvas_->resolve(color);
    if (w == 1)
        r.fillRect(i, j, i, j, c);
    else
        r.fillDisk(figureCentre(i, w), figureCentre(j, w), w / 2.0, c); // a round dot, w pixels across
    canvas_->present(r.takeDirty());
}

void Surface::drawLine(Point from, Point to, Color color, LineShape shape)
{
    const Mapping m = Mapping::of(scale_, *canvas_);
    Raster r = canvas_->raster();
    const double i0 = m.column(from.x), j0 = m.row(from.y);
    const double i1 = m.column(to.x), j1 = m.row(to.y);
    const int w = deviceWidth(drawWidth_, canvas_->ratio());
    const QRgb c = canvas_->resolve(color);
    switch (shape) {
    case LineShape::Segment:
        if (w == 1)
            r.line(i0, j0, i1, j1, c);
        else // wide lines have round ends
            r.fillCapsule(figureCentre(i0, w), figureCentre(j0, w), figureCentre(i1, w), figureCentre(j1, w), w / 2.0, c);
        break;
    case LineShape::Box:
        r.strokeRect(i0, j0, i1, j1, w, c);
        break;
    case LineShape::BoxFilled:
        r.fillRect(i0, j0, i1, j1, c);
        if (w > 1)
            r.strokeRect(i0, j0, i1, j1, w, c);
        break;
    }
    canvas_->present(r.takeDirty());
}

void Surface::drawCircle(Point centre, float radius, Color color)
{
    // A radius is a length: its sign carries nothing, and a circle of
    // radius 0 is the point at its centre.
    if (radius == 0) {
        drawPoint(centre, color);
        return;
    }
    const Mapping m = Mapping::of(scale_, *canvas_);
    Raster r = canvas_->raster();
    // The radius is in x units, so the circle is round on screen whatever
    // the y scale.
    // Centred on the pixel the centre falls in, like a point drawn there.
    const int w = deviceWidth(drawWidth_, canvas_->ratio());
    const double cx = figureCentre(m.column(centre.x), w), cy = figureCentre(m.row(centre.y), w);
    const double rr = std::fabs(double(radius) * m.sx);
    const QRgb outline = canvas_->resolve(color);
    const bool filled = fillStyle_ == FillStyle::Solid;
    const QRgb inside = filled ? canvas_->resolve(fillColor_) : outline;
    if (filled && inside == outline) {
        // Filled in the outline's colour, the inside and the ring around it
        // are the disk out to the ring's outer edge, pixel for pixel: one
        // figure instead of two.
        r.fillDisk(cx, cy, rr + w / 2.0, outline);
    } else {
        if (filled)
            r.fillDisk(cx, cy, rr - w / 2.0, inside); // the inside; the outline covers the rest
        r.fillRing(cx, cy, rr - w / 2.0, rr + w / 2.0, outline);
    }
    canvas_->present(r.takeDirty());
}

void Surface::Print(const Variant& v)
{
    const std::string text = v.toText();
    record({GraphicsCall::Kind::Print, current_, {}, 0, foreColor_, LineShape::Segment, text});
    const Mapping m = Mapping::of(scale_, *canvas_);
    const double i = m.column(current_.x), j = m.row(current_.y);
    QImage& img = canvas_->image(); // drawn into past the rasteriser
    QFont font = canvas_->font();
    font.setStyleStrategy(QFont::NoAntialias);
    QFontMetricsF metrics(font);
    const QString s = QString::fromStdString(text);
    const double ratio = canvas_->ratio();
    double lineHeight = metrics.height();
    if (std::isfinite(i) && std::isfinite(j) && std::fabs(i) < 1e7 && std::fabs(j) < 1e7) {
        QPainter p(&img);
        p.setFont(font);
        p.setPen(QColor::fromRgb(canvas_->resolve(foreColor_)));
        QPointF topLeft(i / ratio, j / ratio);
        p.drawText(QRectF(topLeft, QSizeF(metrics.horizontalAdvance(s) + 2, lineHeight)),
                   Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, s);
        p.end();
        QRectF logical(topLeft, QSizeF(metrics.horizontalAdvance(s) + 2, lineHeight + 1));
        QRect device = QRectF(logical.x() * ratio, logical.y() * ratio, logical.width() * ratio,
                              logical.height() * ratio).toAlignedRect()
                           .intersected(QRect(QPoint(0, 0), img.size()));
        if (!device.isEmpty())
            canvas_->present({device.left(), device.top(), device.right(), device.bottom()});
    }
    // The next line starts below, at the same x.
    double next = double(current_.y) + lineHeight * ratio / m.sy;
    current_.y = std::isfinite(next) ? float(std::clamp(next, -double(FLT_MAX), double(FLT_MAX))) : current_.y;
}

} // namespace rt
