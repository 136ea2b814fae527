#pragma once
// Watching what surfaces draw: every graphics call as a surface received it
// and the device pixels each figure changed. Nothing watches in a program;
// the test harness installs an observer to read both back.
#include "raster.h"

#include <rt/surface.h>

#include <string>

namespace rt {

// One graphics call as the surface received it.
struct GraphicsCall {
    enum class Kind { Scale, Line, Circle, PSet, Print };
    Kind kind = Kind::Scale;
    Point a = {}, b = {};  // Scale, Line: the two points; Circle, PSet, Print: a
    float radius = 0;      // Circle
    Color color = {};      // the colour asked for (ForeColor when none was given)
    LineShape shape = LineShape::Segment;
    std::string text = {}; // Print
    SiteIndex site = 0;    // the program's line that made the call
};

class SurfaceObserver {
public:
    virtual ~SurfaceObserver() = default;
    virtual void called(const Surface& surface, const GraphicsCall& call) = 0;
    // Exactly the box of the pixels whose value the figure changed, as it
    // was handed on to be shown; empty when none changed.
    virtual void changed(const Surface& surface, const PixelRect& pixels) = 0;
    virtual void gone(const Surface& surface) = 0;
};

// One observer at a time; nullptr stops watching.
void observeSurfaces(SurfaceObserver* observer);

} // namespace rt
