#include "screen/repaintpresenter.h"

#include "screen/waylandpush.h"

#include <QWidget>

namespace rt {

Presenter::Shown RepaintPresenter::show(const Changes& changes)
{
    if (changes.rect.isEmpty())
        return Shown::OnScreen; // nothing to show
    canvas_.repaint(logicalCover(changes.rect, ratio_));
    flushWayland();
    return Shown::OnScreen;
}

} // namespace rt
