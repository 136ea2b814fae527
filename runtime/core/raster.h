#pragma once
// Pixel-exact drawing into a 32-bit pixel buffer, in device pixels, without
// antialiasing. Every figure takes double-precision coordinates of any size
// and touches only the pixels inside the buffer, in time bounded by the
// buffer's size. The changed rectangle counts only the pixels whose value
// really changes. Pure C++.
#include "figurememory.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace rt {

struct PixelRect {
    int left = 0, top = 0, right = -1, bottom = -1; // inclusive; empty when right < left
    bool empty() const { return right < left || bottom < top; }
    void include(int x0, int x1, int y)
    {
        if (empty()) {
            *this = {x0, y, x1, y};
            return;
        }
        if (x0 < left) left = x0;
        if (x1 > right) right = x1;
        if (y < top) top = y;
        if (y > bottom) bottom = y;
    }
};

// Pixels left..right (inclusive) of row y that a figure sets to one colour.
struct PixelSpan {
    int y, left, right;
    uint32_t color;
};

class Raster {
public:
    Raster(uint32_t* bits, int width, int height, std::ptrdiff_t stridePixels)
        : bits_(bits), width_(width), height_(height), stride_(stridePixels) {}

    int width() const { return width_; }
    int height() const { return height_; }
    uint32_t pixel(int x, int y) const { return *at(x, y); }

    // The pixels whose centres (x + 0.5, y + 0.5) lie inside the figure.
    void fillDisk(double cx, double cy, double r, uint32_t color);
    void fillRing(double cx, double cy, double rInner, double rOuter, uint32_t color);
    // The same ring, and strictly within rInner the colour `inside`: each
    // pixel is set once, so that what changed is what differs afterwards.
    // The inside is set first, then the ring.
    void fillRing(double cx, double cy, double rInner, double rOuter, uint32_t color, uint32_t inside);
    // Pixels within distance halfWidth of the segment between two pixel centres.
    void fillCapsule(double x0, double y0, double x1, double y1, double halfWidth, uint32_t color);
    // A one-pixel line between the pixels (x0, y0) and (x1, y1), both included.
    void line(double x0, double y0, double x1, double y1, uint32_t color);
    // The pixels x0..x1 × y0..y1, both included, in either order.
    void fillRect(double x0, double y0, double x1, double y1, uint32_t color);
    // The band `width` pixels thick around the rectangle of pixels x0..x1 × y0..y1.
    void strokeRect(double x0, double y0, double x1, double y1, int width, uint32_t color);

    // Notes every stretch of pixels whose value the figures changed, in
    // order, in log (none while it is null): what a screen that showed the
    // pixels before needs to show them now.
    void noteChangesIn(std::vector<PixelSpan>* log) { log_ = log; }

    // Remembers the figures in memory, which must have seen every change of
    // these pixels since it was last used (FigureMemory::forget otherwise):
    // a figure drawn again as it was is then drawn only where pixels
    // changed since. The pixels are the same either way.
    void rememberIn(FigureMemory* memory) { memory_ = memory; }

    // What changed since the last take, then forgets it.
    PixelRect takeChanged()
    {
        PixelRect d = changed_;
        changed_ = {};
        return d;
    }

private:
    class Figure;
    // The ring in color, or, given `inside`, only what lies strictly within it.
    void ring(double cx, double cy, double rInner, double rOuter, uint32_t color, const uint32_t* inside);
    void span(int y, double xFrom, double xTo, uint32_t color); // pixel indices, clipped here
    void fill(int y, int x0, int x1, uint32_t color);         // clipped already
    void plot(int x, int y, uint32_t color);
    void note(const PixelSpan& changed); // in the log, or in unlogged_
    // Rows are indexed in the width of a pointer: width × height may exceed
    // the range of an int.
    uint32_t* at(int x, int y) const { return bits_ + std::ptrdiff_t(y) * stride_ + x; }

    uint32_t* bits_;
    int width_, height_;
    std::ptrdiff_t stride_;
    PixelRect changed_; // of the figures drawn since the last take
    FigureMemory::Box unlogged_{}; // what the figure being drawn changed, without a log
    std::vector<PixelSpan>* log_ = nullptr;
    FigureMemory* memory_ = nullptr;
};

} // namespace rt
