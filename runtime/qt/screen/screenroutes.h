#pragma once
// The routes by which one canvas's figures reach the screen, and the one
// that serves it where Qt placed it: X11 or Wayland where the application
// is on them and the canvas's place allows, else Qt's repaint. Internal to
// the run time.
#include "screen/presenter.h"
#include "screen/repaintpresenter.h"
#include "screen/waylandpresenter.h"
#include "screen/x11presenter.h"

class QWidget;

namespace rt {

class ScreenRoutes {
public:
    // The canvas's widget; not owned.
    explicit ScreenRoutes(QWidget& canvas) : repaint_(canvas), wayland_(canvas) {}
    // The route for this place, placed there.
    Presenter& choose(const ScreenPlace& place);
    // What every route falls back on, placed where the last chosen is.
    Presenter& repaint() { return repaint_; }

private:
    RepaintPresenter repaint_;
    WaylandPresenter wayland_;
    X11Presenter x11_;
};

} // namespace rt
