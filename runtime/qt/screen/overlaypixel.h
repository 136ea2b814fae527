#pragma once
// The one formula by which an overlay (the coordinate grid) lies over the
// picture wherever the run time composes them itself: a premultiplied pixel
// "over" an opaque one. Internal to the run time.
#include <QRgb>
#include <cstdint>

namespace rt {

// The overlay pixel o over the picture's pixel u: o + u × (1 − alpha of o).
inline uint32_t overlaid(QRgb o, QRgb u)
{
    const uint keep = 255 - qAlpha(o);
    return 0xFF000000u | uint(qRed(o) + qRed(u) * keep / 255) << 16 | uint(qGreen(o) + qGreen(u) * keep / 255) << 8
           | uint(qBlue(o) + qBlue(u) * keep / 255);
}

} // namespace rt
