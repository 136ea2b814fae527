#include "screen/screenroutes.h"

namespace rt {

Presenter& ScreenRoutes::choose(const ScreenPlace& place)
{
    repaint_.place(place);
    Presenter* chosen = &repaint_;
    if (X11Presenter::available()) {
        if (place.window)
            chosen = &x11_;
    } else if (WaylandPresenter::available()) {
        chosen = &wayland_; // it takes its own surface off where the canvas is covered
    }
    chosen->place(place);
    return *chosen;
}

} // namespace rt
