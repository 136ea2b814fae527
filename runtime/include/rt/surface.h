#pragma once
// A drawing surface: a form or a picture box. Its graphics methods take user
// coordinates in the system that Scale sets, and what they draw is on the
// screen when they return.
#include <rt/color.h>
#include <rt/drawing.h>
#include <rt/value.h>
#include <rt/callsites.h>

#include <memory>
#include <string>
#include <vector>

namespace rt {

class Picture; // what a surface draws on
class Canvas;  // the Qt front end's picture

struct GraphicsCall;
struct PixelRect;

class Surface {
public:
    virtual ~Surface();
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    // Each graphics method takes the place in the program that calls it as
    // its last parameter, which the program leaves out: the listing shows
    // the line, and the picture notes which line drew each pixel.
    using Where = SourcePlace;

    // Coordinates: (x1, y1) at the upper-left, (x2, y2) at the lower-right
    // corner of the inner area.
    void Scale(Point upperLeft, Point lowerRight, Where where = Where::current());
    void setDesignScale(double left, double top, double width, double height);
    ScaleRect scale() const { return scale_; }

    void Line(Point from, Point to, LineShape shape = LineShape::Segment, Where where = Where::current());
    void Line(Point from, Point to, Color color, LineShape shape = LineShape::Segment, Where where = Where::current());
    void Circle(Point centre, float radius, Where where = Where::current());
    void Circle(Point centre, float radius, Color color, Where where = Where::current());
    void PSet(Point p, Where where = Where::current());
    void PSet(Point p, Color color, Where where = Where::current());
    // Writes v's decimal text with its top-left corner at the current position.
    void Print(const Variant& v, Where where = Where::current());

    Color ForeColor() const { return foreColor_; }
    void setForeColor(Color c) { foreColor_ = c; }
    Color BackColor() const { return backColor_; }
    void setBackColor(Color c);
    Color FillColor() const { return fillColor_; }
    void setFillColor(Color c) { fillColor_ = c; }
    rt::FillStyle FillStyle() const { return fillStyle_; }
    void setFillStyle(rt::FillStyle s) { fillStyle_ = s; }
    int DrawWidth() const { return drawWidth_; }
    void setDrawWidth(int w);
    Point currentPosition() const { return current_; }

    // Empties the surface to its background colour.
    void Cls(Where where = Where::current());

    // The picture as the Qt front end keeps it (defined there).
    Canvas& canvas() const;

protected:
    explicit Surface(Picture* picture);

private:
    void record(const GraphicsCall& call);
    void drawLine(Point from, Point to, Color color, LineShape shape);
    void drawCircle(Point centre, float radius, Color color);
    void drawPoint(Point p, Color color);
    // Puts what a figure changed on the screen, and lets a running handler
    // stop there if it must.
    void show(const PixelRect& changed);
    // Before a figure: a pause or a slow speed holds the handler here.
    SiteIndex figureAt(const Where& where);

    Picture* picture_;
    ScaleRect scale_;
    Color foreColor_ = DesktopColor::ButtonText;
    Color backColor_ = DesktopColor::Button;
    Color fillColor_ = Black;
    rt::FillStyle fillStyle_ = rt::FillStyle::Transparent;
    int drawWidth_ = 1;
    Point current_;
};

} // namespace rt
