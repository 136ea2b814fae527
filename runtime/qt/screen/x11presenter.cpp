#include "screen/x11presenter.h"

#include "screen/layoutevents.h"
#include "screen/overlaypixel.h"

#include <QGuiApplication>

namespace rt {

bool X11Presenter::available()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 && x11->connection();
}

void X11Presenter::place(const ScreenPlace& place)
{
    if (target_.window != place.window)
        target_ = X11Target{place.window, {}, {}, 0, true, {}}; // a window new to us: its first push repairs it whole
    target_.origin = place.origin;
    target_.visible = place.visible;
}

Presenter::Shown X11Presenter::show(const Changes& changes)
{
    return push(changes, WhenFull::Merge) ? Shown::PastQt : Shown::NotShown;
}

bool X11Presenter::sendLeftovers(const Changes& changes) { return push(changes, WhenFull::Wait); }

bool X11Presenter::push(const Changes& changes, WhenFull whenFull)
{
    const uint64_t events = layoutEvents::all();
    if (events != eventsAtPush_) {
        target_.afterQt = true;
        eventsAtPush_ = events;
    }
    if (changes.overlay)
        return pushOverlaid(changes);
    return pushToX11(target_, changes.image, changes.rect, changes.spans, whenFull);
}

bool X11Presenter::pushOverlaid(const Changes& changes)
{
    const QImage& overlay = *changes.overlay;
    // What the window lost, with the overlay over it. The pushes that
    // follow leave alone what the server reports meanwhile: the next take
    // composes it.
    for (const QRect& lost : takeX11Losses(target_).translated(-target_.origin))
        if (!pushComposed(changes.image, overlay, lost))
            return false;
    // The changed spans, and the overlay over them, where their colours are
    // few; else the changed pixels, composed.
    if (!changes.spans.empty() && overlaySpans_.compose(changes.image, overlay, changes.spans, overlaid_))
        return pushToX11(target_, changes.image, changes.rect, changes.spans, WhenFull::Wait, Losses::Left)
               && (overlaid_.empty()
                   || pushToX11(target_, changes.image, changes.rect, overlaid_, WhenFull::Wait, Losses::Left));
    return pushComposed(changes.image, overlay, changes.rect);
}

bool X11Presenter::pushComposed(const QImage& image, const QImage& overlay, const QRect& deviceRect)
{
    const QRect rect = deviceRect & image.rect() & overlay.rect();
    if (rect.isEmpty())
        return true;
    if (composed_.width() < rect.width() || composed_.height() < rect.height())
        composed_ = QImage(rect.size().expandedTo(composed_.size()), QImage::Format_RGB32);
    for (int y = 0; y < rect.height(); ++y) {
        const QRgb* under = reinterpret_cast<const QRgb*>(image.constScanLine(rect.top() + y)) + rect.left();
        const QRgb* over = reinterpret_cast<const QRgb*>(overlay.constScanLine(rect.top() + y)) + rect.left();
        QRgb* out = reinterpret_cast<QRgb*>(composed_.scanLine(y));
        for (int x = 0; x < rect.width(); ++x)
            out[x] = overlaid(over[x], under[x]);
    }
    const QImage part(composed_.constBits(), rect.width(), rect.height(), composed_.bytesPerLine(),
                      QImage::Format_RGB32); // the part in use, not copied
    X11Target at = target_;
    at.origin += rect.topLeft();
    const bool pushed = pushToX11(at, part, part.rect(), {}, WhenFull::Wait, Losses::Left);
    target_.afterQt = at.afterQt; // Qt's requests have arrived
    return pushed;
}

} // namespace rt
