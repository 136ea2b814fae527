#include "present.h"

#include "canvas.h"

#include <cmath>

namespace rt {

void presentNow(Canvas& canvas, const QRect& deviceRect)
{
    // The logical rectangle that covers the device pixels.
    const double r = canvas.ratio();
    int x0 = int(std::floor(deviceRect.left() / r));
    int y0 = int(std::floor(deviceRect.top() / r));
    int x1 = int(std::ceil((deviceRect.right() + 1) / r));
    int y1 = int(std::ceil((deviceRect.bottom() + 1) / r));
    canvas.repaint(QRect(x0, y0, x1 - x0, y1 - y0));
}

} // namespace rt
