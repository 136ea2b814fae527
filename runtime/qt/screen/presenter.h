#pragma once
// Putting a canvas's changed pixels on the screen before a drawing call
// returns. A canvas has the routes its platform offers (x11presenter.h,
// waylandpresenter.h) and Qt's repaint (repaintpresenter.h), which every
// route falls back on; screenroutes.h chooses one from where Qt placed the
// canvas, once for every layout epoch (layoutevents.h). Internal to the run
// time.
#include "raster.h"
#include "screen/screenplace.h"

#include <QImage>
#include <QRect>
#include <vector>

namespace rt {

// What a figure changed in the picture.
struct Changes {
    const QImage& image;                 // the picture, at device resolution
    QRect rect;                          // the device pixels that changed; may be empty
    const std::vector<PixelSpan>& spans; // those pixels as the raster noted them, if it drew them
    const QImage* overlay;               // laid over the picture on the screen (premultiplied); null for none
};

class Presenter {
public:
    enum class Shown {
        PastQt,   // on the screen past Qt's copy of the window, which is to catch up later
        OnScreen, // on the screen, or nothing to show
        NotShown, // not shown: Qt's repaint must show it
    };

    virtual ~Presenter() = default;
    // Qt placed the canvas anew (a new layout epoch).
    virtual void place(const ScreenPlace& place) = 0;
    // Shows the changes now.
    virtual Shown show(const Changes& changes) = 0;
    // Qt painted these device pixels of the picture.
    virtual void painted(const QImage&, const QRect&) {}
    // An overlay began to show: Qt paints it, and nothing of ours may hide it.
    virtual void overlayShown(const QImage&) {}
    // Changed pixels that could not go yet (the link was full): they go by
    // sendLeftovers once events run again, so that no figure comes after the
    // last one to send them.
    virtual bool hasLeftovers() const { return false; }
    // False where they cannot go past Qt: then Qt paints them.
    virtual bool sendLeftovers(const Changes&) { return true; }
};

} // namespace rt
