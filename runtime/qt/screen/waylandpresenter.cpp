#include "screen/waylandpresenter.h"

#include "screen/waylandpush.h"

#include <QGuiApplication>

namespace rt {

bool WaylandPresenter::available()
{
    return qGuiApp && QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

Presenter::Shown WaylandPresenter::show(const Changes& changes)
{
    if (changes.rect.isEmpty())
        return Shown::OnScreen; // nothing to show
    // Qt paints the overlay: a surface of ours over the canvas would hide it.
    return pushToWayland(canvas_, changes.image, changes.rect, covered_ || changes.overlay) ? Shown::OnScreen
                                                                                            : Shown::NotShown;
}

void WaylandPresenter::painted(const QImage& image, const QRect& device) { paintedOnWayland(canvas_, image, device); }

void WaylandPresenter::overlayShown(const QImage& image) { pushToWayland(canvas_, image, QRect(), true); }

} // namespace rt
