#pragma once
// What the run time adds to every drawing surface, a form's own or a
// picture box's: saving, copying and printing its picture, its coordinate
// grid and its coordinate readout. The settings last as long as the
// surface; nothing is kept on disk. Internal to the run time.
#include "picture/gridoverlay.h"
#include "picturecommands.h"
#include "picture/readout.h"

#include <QObject>
#include <vector>

namespace rt {

class Canvas;

class SurfaceTools : public QObject {
public:
    // Lives as a child of the canvas, and goes with it.
    explicit SurfaceTools(Canvas& canvas);
    ~SurfaceTools() override;

    // The tools of a canvas, or null when it has none.
    static SurfaceTools* of(const Canvas& canvas);

    // Carries the command out on this surface; dialogs open over the
    // surface's window and take the keyboard back to it when they close.
    void run(PictureCommand c);
    // Whether an on-off command is on.
    bool isOn(PictureCommand c) const;

    Canvas& canvas() const { return canvas_; }
    GridOverlay& grid() { return grid_; }
    Readout& readout() { return *readout_; }

private:
    Canvas& canvas_;
    GridOverlay grid_;
    Readout* readout_; // a child of the canvas
};

} // namespace rt
