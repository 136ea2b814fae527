#pragma once
// The X11 route: a figure's changed pixels straight to the canvas's window
// (x11push.h), with the overlay composed over them, and what the window
// lost meanwhile. Internal to the run time.
#include "screen/overlayspans.h"
#include "screen/presenter.h"
#include "screen/x11push.h"

#include <QImage>
#include <cstdint>
#include <vector>

namespace rt {

class X11Presenter : public Presenter {
public:
    // Whether the application is on X11.
    static bool available();

    void place(const ScreenPlace& place) override;
    Shown show(const Changes& changes) override;
    bool hasLeftovers() const override { return !target_.unsent.empty(); }
    bool sendLeftovers(const Changes& changes) override;

private:
    bool push(const Changes& changes, WhenFull whenFull);
    // The changed pixels with the overlay laid over them.
    bool pushOverlaid(const Changes& changes);
    bool pushComposed(const QImage& image, const QImage& overlay, const QRect& deviceRect);

    X11Target target_;
    uint64_t eventsAtPush_ = 0;       // events the application had seen at the last push
    QImage composed_;                 // scratch for pushComposed
    OverlaySpans overlaySpans_;       // the figure's spans with the overlay over them
    std::vector<PixelSpan> overlaid_; // scratch for those
};

} // namespace rt
