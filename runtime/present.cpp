#include "present.h"

#include "canvas.h"
#include "x11present.h"

#include <cmath>

namespace rt {

namespace {

// The logical rectangle that covers the device pixels.
QRect logicalCover(const QRect& deviceRect, double ratio)
{
    const int x0 = int(std::floor(deviceRect.left() / ratio));
    const int y0 = int(std::floor(deviceRect.top() / ratio));
    const int x1 = int(std::ceil((deviceRect.right() + 1) / ratio));
    const int y1 = int(std::ceil((deviceRect.bottom() + 1) / ratio));
    return QRect(x0, y0, x1 - x0, y1 - y0);
}

} // namespace

void presentNow(Canvas& canvas, const QRect& deviceRect, const std::vector<PixelSpan>& drawn)
{
    const double ratio = canvas.ratio();
    const QRect logical = deviceRect.isEmpty() ? QRect() : logicalCover(deviceRect, ratio);
    if (pushToX11(canvas, deviceRect, drawn, ratio)) {
        if (!logical.isEmpty())
            canvas.shownPast(logical); // Qt's own copy of the window catches up later
    } else if (!logical.isEmpty()) {
        canvas.repaint(logical);
    }
}

} // namespace rt
