#include "surfaceproperties.h"

#include <cmath>

namespace rt::detail {

int pixelsOfTwips(int twips) { return int(std::lround(twips / 15.0)); }

void applySurfaceProperties(Surface& s, Picture& picture, const Properties& p)
{
    if (p.backColor)
        s.setBackColor(*p.backColor);
    else
        picture.setBackground(s.BackColor());
    if (p.foreColor)
        s.setForeColor(*p.foreColor);
    if (p.fillColor)
        s.setFillColor(*p.fillColor);
    if (p.fillStyle)
        s.setFillStyle(*p.fillStyle);
    if (p.drawWidth)
        s.setDrawWidth(*p.drawWidth);
    if (p.scale)
        s.setDesignScale(p.scale->left, p.scale->top, p.scale->width, p.scale->height);
}

} // namespace rt::detail
