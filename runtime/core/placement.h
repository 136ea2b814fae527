#pragma once
// Where a window opens on a screen: wholly inside the screen's free area.
// Pure C++.

namespace rt {

// A rectangle: its top-left corner and its size.
struct ScreenBox {
    int left = 0, top = 0, width = 0, height = 0;
    bool operator==(const ScreenBox&) const = default;
};

// A screen as the window system counts it, and how the program's pixels
// lie on it: one program pixel is ratio of the screen's, counted from the
// screen's top-left corner, which is the same point in both. A program box
// at left l, w wide, covers the screen's pixels from
// originX + round((l − originX) · ratio), round(w · ratio) of them (halves
// rounded up), and the same down.
struct Screen {
    ScreenBox freeArea; // in the screen's pixels, without the desktop's panels
    int originX = 0, originY = 0;
    double ratio = 1;
};

struct ScreenPlace {
    int left = 0, top = 0;
    bool operator==(const ScreenPlace&) const = default;
};

// The top-left corner, in program pixels, that a window's frame opens at
// when it asks for frame's own (also in program pixels): kept where the
// frame lies wholly inside the free area; moved in, by no more than it
// takes, where some part would stick out; at the area's top-left corner
// where the frame is wider or taller than the area, so that its caption
// and its first controls are seen.
ScreenPlace placeWithin(ScreenBox frame, const Screen& screen);

// Whether a frame so large, in program pixels, fits in the free area.
bool fitsWithin(ScreenBox frame, const Screen& screen);

} // namespace rt
