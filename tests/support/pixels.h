#pragma once
// Reading back the ink of one colour in a picture: how many pixels have
// it, and the smallest rectangle that holds them. Alpha is ignored, as the
// pictures of the run time are opaque.
#include <QImage>
#include <QRect>

namespace rt::testing {

struct Ink {
    int count = 0;
    QRect bounds; // empty when count is 0
};

// The pixels of colour c inside area (clipped to the picture).
inline Ink inkOf(const QImage& picture, QRgb c, QRect area)
{
    area = area.intersected(picture.rect());
    const QRgb want = c | 0xFF000000u;
    Ink ink;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if ((picture.pixel(x, y) | 0xFF000000u) == want) {
                ++ink.count;
                ink.bounds |= QRect(x, y, 1, 1);
            }
    return ink;
}
inline Ink inkOf(const QImage& picture, QRgb c) { return inkOf(picture, c, picture.rect()); }

inline int countPixels(const QImage& picture, QRgb c, QRect area) { return inkOf(picture, c, area).count; }
inline int countPixels(const QImage& picture, QRgb c) { return inkOf(picture, c).count; }

// Whether every pixel of the picture has colour c.
inline bool allPixels(const QImage& picture, QRgb c)
{
    return countPixels(picture, c) == picture.width() * picture.height();
}

} // namespace rt::testing
