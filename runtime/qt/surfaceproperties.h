#pragma once
// What a layout table's row sets on a surface, and the pixels a length in
// twips takes: the same on every front end. No toolkit in it; internal.
#include "picture.h"
#include "rt/layout.h"
#include "rt/surface.h"

namespace rt::detail {

// Twips to logical pixels: 15 twips to a pixel, as at 96 dots an inch.
int pixelsOfTwips(int twips);

// The colours, fill, pen width and design scale the row gives the surface;
// without a background colour of its own, the picture takes the surface's.
void applySurfaceProperties(Surface& surface, Picture& picture, const Properties& properties);

} // namespace rt::detail
