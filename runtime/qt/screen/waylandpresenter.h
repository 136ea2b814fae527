#pragma once
// The Wayland route: a canvas's changed pixels on a sub-surface of its own
// (waylandpush.h), where nothing lies over the canvas. Internal to the run
// time.
#include "screen/presenter.h"

class QWidget;

namespace rt {

class WaylandPresenter : public Presenter {
public:
    // Whether the application is on Wayland.
    static bool available();

    // The widget the surface lies over; not owned.
    explicit WaylandPresenter(QWidget& canvas) : canvas_(canvas) {}
    void place(const ScreenPlace& place) override { covered_ = place.covered; }
    Shown show(const Changes& changes) override;
    void painted(const QImage& image, const QRect& device) override;
    void overlayShown(const QImage& image) override;

private:
    QWidget& canvas_;
    bool covered_ = false;
};

} // namespace rt
