#include "placement.h"

#include <algorithm>
#include <cmath>

namespace rt {

namespace {

int roundHalfUp(double v) { return int(std::floor(v + 0.5)); }

// One axis: program pixels to the screen's, and a place back.
struct Axis {
    int origin;
    double ratio;

    int onScreen(int at) const { return origin + roundHalfUp((at - origin) * ratio); }
    int length(int size) const { return roundHalfUp(size * ratio); }

    // The program pixel whose screen pixel is nearest to target, of those
    // that keep the box within [low, high) of the screen; where none does
    // (the room is less than a program pixel), the one at or after low.
    int programPixel(int target, int size, int low, int high) const
    {
        const double exact = origin + (target - origin) / ratio;
        const int below = int(std::floor(exact)), above = int(std::ceil(exact));
        const auto fits = [&](int at) { return onScreen(at) >= low && onScreen(at) + length(size) <= high; };
        const bool belowFits = fits(below), aboveFits = fits(above);
        if (belowFits && aboveFits)
            return target - onScreen(below) <= onScreen(above) - target ? below : above;
        if (belowFits)
            return below;
        if (aboveFits || onScreen(below) < low)
            return above;
        return below;
    }
};

} // namespace

bool fitsWithin(ScreenBox frame, const Screen& screen)
{
    const Axis across{screen.originX, screen.ratio}, down{screen.originY, screen.ratio};
    return across.length(frame.width) <= screen.freeArea.width && down.length(frame.height) <= screen.freeArea.height;
}

ScreenPlace placeWithin(ScreenBox frame, const Screen& screen)
{
    const Axis across{screen.originX, screen.ratio}, down{screen.originY, screen.ratio};
    const ScreenBox area = screen.freeArea;
    const int width = across.length(frame.width), height = down.length(frame.height);
    const int x = across.onScreen(frame.left), y = down.onScreen(frame.top);
    int toX, toY;
    if (!fitsWithin(frame, screen)) {
        toX = area.left;
        toY = area.top;
    } else {
        toX = std::clamp(x, area.left, area.left + area.width - width);
        toY = std::clamp(y, area.top, area.top + area.height - height);
    }
    return {toX == x ? frame.left : across.programPixel(toX, frame.width, area.left, area.left + area.width),
            toY == y ? frame.top : down.programPixel(toY, frame.height, area.top, area.top + area.height)};
}

} // namespace rt
