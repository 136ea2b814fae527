#pragma once
// What a drawing surface draws on: the picture of one form or picture box,
// kept at the screen's device resolution, and the way its changes reach
// the screen. The Qt front end's canvas is one; another front end brings
// its own. No type of a toolkit in it. Internal to the run time.
#include "rt/color.h"
#include "rt/drawing.h"
#include "raster.h"

#include <cstdint>
#include <string>

namespace rt {

// What a line of text did to the picture.
struct PrintedText {
    PixelRect changed;     // the pixels whose value it changed
    double lineHeight = 0; // a line's height, in device pixels
};

class Picture {
public:
    virtual ~Picture() = default;

    // Device pixels to a logical pixel.
    virtual double ratio() const = 0;
    // The surface's size in device pixels (the picture kept may be smaller).
    virtual int deviceWidth() const = 0;
    virtual int deviceHeight() const = 0;
    // The user coordinate system of the surface drawing here, as Scale set
    // it: what shows coordinates follows it.
    virtual void setUserScale(const ScaleRect& s) = 0;
    // The pixel value a colour has in the picture.
    virtual uint32_t resolve(Color c) const = 0;

    // Draws into the picture, noting what every figure changed for
    // present(). Where the memory for the picture was not there, the first
    // figure after it raises the out-of-memory error instead (7), once.
    virtual Raster raster() = 0;
    // Writes a line of text with its top-left corner at the device position
    // (x, y), which may lie anywhere, far off the picture too.
    virtual PrintedText print(const std::string& text, double x, double y, Color color) = 0;
    // Shows the figures drawn since the last present on the screen now,
    // before returning; changed holds the device pixels they changed.
    virtual void present(const PixelRect& changed) = 0;

    // Empties the picture to its background colour, and shows it.
    virtual void clear() = 0;
    // The same, to a new background colour.
    virtual void setBackground(Color c) = 0;
};

} // namespace rt
