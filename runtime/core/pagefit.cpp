/*
 * The tighter of the two page ratios sets the scale, and the leftover space is halved.
 */
#include "pagefit.h"

#include <algorithm>
#include <cmath>

namespace rt {

PageFit fitToPage(int width, int height, double pageWidth, double pageHeight)
{
    PageFit f;
    if (width <= 0 || height <= 0 || !(pageWidth > 0) || !(pageHeight > 0))
        return f;
    const double fit = std::min(pageWidth / width, pageHeight / height);
    // A fit of 3.7 gives 3; 0.4 still gives 1.
    f.factor = std::max(1, int(std::floor(fit)));
    f.width = width * fit;
    f.height = height * fit;
    f.x = (pageWidth - f.width) / 2;
    f.y = (pageHeight - f.height) / 2;
    return f;
}

} // namespace rt
