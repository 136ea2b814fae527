#include "screen/screenplace.h"

#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cmath>

namespace rt {

namespace {

// The part of the widget that no other widget covers, in the coordinates of
// host, the native window it is drawn in: clipped by every ancestor up to
// host, minus its children and the siblings stacked above it at every level.
QRegion uncovered(const QWidget& widget, const QWidget& host)
{
    QRegion region(QRect(widget.mapTo(&host, QPoint(0, 0)), widget.size()));
    for (const QObject* o : widget.children())
        if (auto* child = qobject_cast<const QWidget*>(o); child && child->isVisible() && !child->isWindow())
            region -= QRect(child->mapTo(&host, QPoint(0, 0)), child->size());
    for (const QWidget* w = &widget; w != &host; w = w->parentWidget()) {
        const QWidget* parent = w->parentWidget();
        const QPoint origin = parent->mapTo(&host, QPoint(0, 0));
        region &= QRect(origin, parent->size());
        const QObjectList& siblings = parent->children();
        for (auto it = std::find(siblings.begin(), siblings.end(), w); it != siblings.end(); ++it)
            if (auto* above = qobject_cast<const QWidget*>(*it);
                above && above != w && above->isVisible() && !above->isWindow())
                region -= above->geometry().translated(origin);
    }
    return region;
}

// A region of logical pixels in device pixels, at a whole-number ratio.
QRegion scaled(const QRegion& logical, int k)
{
    QRegion out;
    for (const QRect& r : logical)
        out += QRect(r.topLeft() * k, r.size() * k);
    return out;
}

} // namespace

ScreenPlace placeOnScreen(const QWidget& canvas, double ratio)
{
    ScreenPlace place;
    place.ratio = ratio;
    const QWidget* top = canvas.window();
    const QWidget* host = canvas.internalWinId() ? &canvas : canvas.nativeParentWidget();
    const QRegion open = host ? uncovered(canvas, *host) : QRegion();
    place.covered = (host == top ? open : uncovered(canvas, *top))
                    != QRegion(QRect(canvas.mapTo(top, QPoint(0, 0)), canvas.size()));
    // Only a whole-number ratio maps image pixels one to one onto screen
    // pixels the way Qt's own painting of the canvas does.
    const int k = int(ratio);
    if (k < 1 || k != ratio || !host || !host->window()->windowHandle()
        || !host->window()->windowHandle()->isExposed())
        return place;
    place.window = host->internalWinId();
    place.origin = canvas.mapTo(host, QPoint(0, 0)) * k;
    place.visible = scaled(open, k);
    return place;
}

QRect logicalCover(const QRect& device, double ratio)
{
    const int x0 = int(std::floor(device.left() / ratio));
    const int y0 = int(std::floor(device.top() / ratio));
    const int x1 = int(std::ceil((device.right() + 1) / ratio));
    const int y1 = int(std::ceil((device.bottom() + 1) / ratio));
    return QRect(x0, y0, x1 - x0, y1 - y0);
}

} // namespace rt
