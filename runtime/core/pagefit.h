#pragma once
// Where a picture goes on a printed page: blown up by whole pixels first
// (nearest neighbour, so it stays crisp), then fitted to the printable area
// with its aspect kept, and centred. Pure C++.

namespace rt {

struct PageFit {
    int factor = 1;             // each picture pixel becomes factor × factor pixels
    double x = 0, y = 0;        // the picture's top-left corner on the page
    double width = 0, height = 0; // its size on the page
};

// A picture of width × height pixels on a printable area of pageWidth ×
// pageHeight page pixels. A picture larger than the page is only shrunk.
PageFit fitToPage(int width, int height, double pageWidth, double pageHeight);

} // namespace rt
