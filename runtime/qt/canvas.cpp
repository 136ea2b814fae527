#include "canvas.h"

#include "errorreport.h"
#include "screen/waylandpush.h"
#include "rt/error.h"
#include "screen/x11push.h"

#include <QCoreApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

namespace rt {

namespace {

// Counts the events that may move, resize, show, hide, restack, reparent or
// rescale a widget anywhere in the application, or expose or hide a window:
// what a canvas knows of its place on the screen holds while the count
// stays. Seen through an application-wide event filter, installed at the
// first question.
class LayoutEvents : public QObject {
public:
    static uint64_t epoch()
    {
        static QPointer<LayoutEvents> filter;
        if (!filter) {
            if (QCoreApplication* app = QCoreApplication::instance()) {
                filter = new LayoutEvents(app);
                app->installEventFilter(filter);
            }
            ++count; // and without an application, every question is a new one
        }
        return count;
    }
    // Counts every event: while it stays, the event loop has not run and Qt
    // has drawn nothing.
    static uint64_t all()
    {
        epoch();
        return every;
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        ++every;
        switch (e->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::ShowToParent:
        case QEvent::HideToParent:
        case QEvent::ZOrderChange:
        case QEvent::ParentChange:
        case QEvent::ChildAdded:
        case QEvent::ChildRemoved:
        case QEvent::WinIdChange:
        case QEvent::ScreenChangeInternal:
        case QEvent::PlatformSurface:
        case QEvent::Expose:
        case QEvent::WindowStateChange:
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
        case QEvent::DevicePixelRatioChange:
#endif
            ++count;
            break;
        default:
            break;
        }
        return false;
    }

private:
    using QObject::QObject;
    static inline uint64_t count = 1;
    static inline uint64_t every = 0;
};

} // namespace

QColor desktopColor(Color c, const QPalette& p)
{
    if (!c.isSystem())
        return QColor(c.red(), c.green(), c.blue());
    switch (c.systemIndex()) {
    case DesktopColor::Button.systemIndex(): return p.color(QPalette::Button);
    case DesktopColor::ButtonText.systemIndex(): return p.color(QPalette::ButtonText);
    case DesktopColor::ToolTip.systemIndex(): return p.color(QPalette::ToolTipBase);
    default: return p.color(QPalette::WindowText); // DesktopColor::WindowText, and any index we do not name
    }
}

Canvas::Canvas(QWidget* parent, Retention retention) : QWidget(parent), retention_(retention)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
}

double Canvas::ratio() const
{
    const uint64_t epoch = LayoutEvents::epoch();
    if (ratioEpoch_ != epoch) {
        ratio_ = devicePixelRatioF();
        ratioEpoch_ = epoch;
    }
    return ratio_;
}

QSize Canvas::deviceSize() const { return deviceSize(ratio()); }

QSize Canvas::deviceSize(double r) const
{
    return QSize(int(std::ceil(width() * r - 1e-9)), int(std::ceil(height() * r - 1e-9)));
}

QRgb Canvas::resolve(Color c) const
{
    if (!c.isSystem()) // as QColor(red, green, blue).rgb() has it, without the palette
        return 0xFF000000u | uint32_t(c.red()) << 16 | uint32_t(c.green()) << 8 | uint32_t(c.blue());
    return desktopColor(c, palette()).rgb() | 0xFF000000u;
}

QSize Canvas::pictureSize(QSize device)
{
    const int w = std::clamp(device.width(), 1, kPictureSideLimit);
    const int tallest = int(std::min<std::int64_t>(kPictureSideLimit, kPicturePixelLimit / w));
    return QSize(w, std::clamp(device.height(), 1, tallest));
}

namespace {

std::size_t pictureMemoryLimit = SIZE_MAX;

// A picture of this size, or a null image when the memory is not there.
QImage allocatePicture(QSize size)
{
    if (std::size_t(size.width()) * std::size_t(size.height()) * 4 > pictureMemoryLimit)
        return QImage();
    return QImage(size, QImage::Format_RGB32);
}

} // namespace

void detail::limitPictureMemory(std::size_t bytes) { pictureMemoryLimit = bytes; }

void Canvas::ensureImage()
{
    // Asked before every figure: the ratio is looked up once.
    const double r = ratio();
    QSize want = pictureSize(deviceSize(r));
    if (image_.size() == want && image_.devicePixelRatio() == r)
        return;
    if (want == refused_ && r == refusedRatio_)
        return; // asked for already, and not had: not again at every figure
    // A new size keeps what fits of the old picture; the rest is background.
    QImage next = allocatePicture(want);
    if (next.isNull()) {
        refused_ = want;
        refusedRatio_ = r;
        shortageSeen();
        return;
    }
    refused_ = QSize();
    shortage_ = Shortage::None;
    next.fill(resolve(background_));
    const bool keeps = !image_.isNull() && image_.devicePixelRatio() == r;
    drawnBy_.resize(want.width(), want.height(), keeps ? PixelRecord::Kept::Overlap : PixelRecord::Kept::Nothing);
    if (keeps) {
        QPainter p(&next);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(QPoint(0, 0), image_);
    }
    next.setDevicePixelRatio(r);
    image_ = std::move(next);
    drawn_.clear(); // drawn on the old image; Qt paints the new one
    memory_.forget();
}

QImage& Canvas::image()
{
    ensureImage();
    memory_.forget(); // what is drawn into it now passes the rasteriser
    return image_;
}

const QImage& Canvas::constImage()
{
    ensureImage();
    return image_;
}

void Canvas::shortageSeen()
{
    if (shortage_ != Shortage::None)
        return;
    shortage_ = Shortage::Unreported;
    // Seen while no figure is being drawn (a resize, a repaint): reported
    // once control is back in the event loop, unless a figure reports it
    // first.
    QTimer::singleShot(0, this, [this] {
        if (shortage_ != Shortage::Unreported)
            return;
        try {
            prepareToDraw();
        } catch (const RuntimeError& e) {
            detail::reportOutsideHandler(e);
        }
    });
}

void Canvas::prepareToDraw()
{
    ensureImage();
    if (shortage_ != Shortage::Unreported)
        return;
    shortage_ = Shortage::Reported;
    throw RuntimeError(ErrorCode::OutOfMemory, "картинке " + std::to_string(refused_.width()) + "×" +
                                                   std::to_string(refused_.height()) + " точек");
}

Raster Canvas::raster()
{
    prepareToDraw();
    QImage& img = image_;
    if (img.isNull())
        return Raster(nullptr, 0, 0, 0); // nothing to draw into
    Raster r(reinterpret_cast<uint32_t*>(img.bits()), img.width(), img.height(), img.bytesPerLine() / 4);
    r.noteChangesIn(&drawn_);
    r.rememberIn(&memory_);
    return r;
}

void Canvas::setBackground(Color c)
{
    background_ = c;
    clear();
}

void Canvas::clear()
{
    ensureImage();
    image_.fill(resolve(background_));
    memory_.forget();
    drawnBy_.clear();
    if (isVisible() && !image_.isNull())
        present({0, 0, image_.width() - 1, image_.height() - 1});
}

void Canvas::forget()
{
    if (retention_ == Retention::Lost) {
        ensureImage();
        image_.fill(resolve(background_));
        memory_.forget();
        drawnBy_.clear();
        update();
    }
}

namespace {

// The logical rectangle that covers the device pixels.
QRect logicalCover(const QRect& deviceRect, double ratio)
{
    const int x0 = int(std::floor(deviceRect.left() / ratio));
    const int y0 = int(std::floor(deviceRect.top() / ratio));
    const int x1 = int(std::ceil((deviceRect.right() + 1) / ratio));
    const int y1 = int(std::ceil((deviceRect.bottom() + 1) / ratio));
    return QRect(x0, y0, x1 - x0, y1 - y0);
}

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

// The device pixels that cover a logical rectangle.
QRect scaledCover(const QRect& logical, double ratio)
{
    const int x0 = int(std::floor(logical.left() * ratio)), y0 = int(std::floor(logical.top() * ratio));
    const int x1 = int(std::ceil((logical.right() + 1) * ratio)), y1 = int(std::ceil((logical.bottom() + 1) * ratio));
    return QRect(x0, y0, x1 - x0, y1 - y0);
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

void Canvas::present(const PixelRect& r)
{
    // A figure that changed nothing still goes to an X11 window: the window
    // may have lost pixels that it is to repair.
    if (isVisible()) {
        const QRect deviceRect(QPoint(r.left, r.top), QPoint(r.right, r.bottom));
        const QRect logical = deviceRect.isEmpty() ? QRect() : logicalCover(deviceRect, ratio());
        if (pushPastQt(deviceRect)) {
            if (!logical.isEmpty())
                shownPast(logical); // Qt's own copy of the window catches up later
        } else if (logical.isEmpty()) {
            // nothing to show
        } else if (pushToWayland(*this, image_, deviceRect, !isWhollyUncovered() || overlayPicture())) {
            // on the canvas's own surface (waylandpush.h)
        } else if (!logical.isEmpty()) {
            repaint(logical);
            flushWayland();
        }
    }
    if (detail::recordingPixels)
        drawnBy_.note(drawn_, detail::drawingSite);
    drawn_.clear();
}

bool Canvas::pushPastQt(const QRect& deviceRect, WhenFull whenFull)
{
    const uint64_t epoch = LayoutEvents::epoch();
    if (placement_.epoch != epoch)
        place(epoch);
    if (!placement_.pushable)
        return false;
    const uint64_t events = LayoutEvents::all();
    if (events != eventsAtPush_) {
        placement_.target.afterQt = true;
        eventsAtPush_ = events;
    }
    if (const QImage* overlay = overlayPicture())
        return pushOverlaid(placement_.target, *overlay, deviceRect);
    const bool pushed = pushToX11(placement_.target, image_, deviceRect, drawn_, whenFull);
    if (!placement_.target.unsent.empty())
        sendUnsentOnceIdle();
    return pushed;
}

void Canvas::sendUnsentOnceIdle()
{
    if (unsentQueued_)
        return;
    unsentQueued_ = true;
    QTimer::singleShot(0, this, [this] {
        unsentQueued_ = false;
        if (!placement_.target.unsent.empty() && isVisible() && !pushPastQt(QRect(), WhenFull::Wait))
            update(); // no longer pushed past Qt: Qt paints it
    });
}

void Canvas::place(uint64_t epoch)
{
    placement_.epoch = epoch;
    placement_.pushable = false;
    // Only a whole-number ratio maps image pixels one to one onto screen
    // pixels the way Qt's own painting of the canvas does.
    const double r = ratio();
    const int k = int(r);
    if (k < 1 || k != r)
        return;
    QWidget* host = internalWinId() ? this : nativeParentWidget();
    if (!host || !host->window()->windowHandle() || !host->window()->windowHandle()->isExposed())
        return;
    X11Target& t = placement_.target;
    if (t.window != host->internalWinId())
        t = X11Target{host->internalWinId(), {}, {}, 0, true, {}}; // a window new to us: its first push repairs it whole
    t.origin = mapTo(host, QPoint(0, 0)) * k;
    t.visible = scaled(uncovered(*this, *host), k);
    placement_.pushable = true;
}

bool Canvas::pushOverlaid(X11Target& target, const QImage& overlay, const QRect& deviceRect)
{
    // What the window lost, with the overlay over it. The pushes that
    // follow leave alone what the server reports meanwhile: the next take
    // composes it.
    for (const QRect& lost : takeX11Losses(target).translated(-target.origin))
        if (!pushComposed(target, overlay, lost))
            return false;
    // The changed spans, and the overlay over them, where their colours are
    // few; else the changed pixels, composed.
    if (!drawn_.empty() && overlaySpans_.compose(image_, overlay, drawn_, overlaid_))
        return pushToX11(target, image_, deviceRect, drawn_, WhenFull::Wait, Losses::Left)
               && (overlaid_.empty()
                   || pushToX11(target, image_, deviceRect, overlaid_, WhenFull::Wait, Losses::Left));
    return pushComposed(target, overlay, deviceRect);
}

bool Canvas::pushComposed(X11Target& target, const QImage& overlay, const QRect& deviceRect)
{
    const QRect rect = deviceRect & image_.rect() & overlay.rect();
    if (rect.isEmpty())
        return true;
    if (overlaidPixels_.width() < rect.width() || overlaidPixels_.height() < rect.height())
        overlaidPixels_ = QImage(rect.size().expandedTo(overlaidPixels_.size()), QImage::Format_RGB32);
    for (int y = 0; y < rect.height(); ++y) {
        const QRgb* under = reinterpret_cast<const QRgb*>(image_.constScanLine(rect.top() + y)) + rect.left();
        const QRgb* over = reinterpret_cast<const QRgb*>(overlay.constScanLine(rect.top() + y)) + rect.left();
        QRgb* out = reinterpret_cast<QRgb*>(overlaidPixels_.scanLine(y));
        for (int x = 0; x < rect.width(); ++x) {
            const QRgb o = over[x], u = under[x];
            const uint keep = 255 - qAlpha(o); // premultiplied: o + u × (1 − alpha)
            out[x] = 0xFF000000u | uint(qRed(o) + qRed(u) * keep / 255) << 16
                     | uint(qGreen(o) + qGreen(u) * keep / 255) << 8 | uint(qBlue(o) + qBlue(u) * keep / 255);
        }
    }
    const QImage composed(overlaidPixels_.constBits(), rect.width(), rect.height(), overlaidPixels_.bytesPerLine(),
                          QImage::Format_RGB32); // the part in use, not copied
    X11Target at = target;
    at.origin += rect.topLeft();
    const bool pushed = pushToX11(at, composed, composed.rect(), {}, WhenFull::Wait, Losses::Left);
    target.afterQt = at.afterQt; // Qt's requests have arrived
    return pushed;
}

bool Canvas::isWhollyUncovered() const
{
    const QWidget* top = window();
    return uncovered(*this, *top) == QRegion(QRect(mapTo(top, QPoint(0, 0)), size()));
}

void Canvas::shownPast(const QRect& logical)
{
    // One growing rectangle: Qt's dirty region stays a single rectangle
    // however many small pushes an animation makes.
    const QRect grown = shownPast_ | logical;
    if (grown != shownPast_) {
        shownPast_ = grown;
        update(grown);
    }
}

void Canvas::paintEvent(QPaintEvent* event)
{
    ensureImage();
    if (event->rect().contains(shownPast_))
        shownPast_ = QRect();
    QPainter p(this);
    // Only the exposed part is copied; the image carries the device ratio.
    // Beyond the picture kept (see kPicturePixelLimit) the background shows.
    const double r = ratio();
    const QRectF kept(0, 0, image_.width() / r, image_.height() / r);
    for (const QRect& rect : event->region()) {
        const QRectF shown = QRectF(rect) & kept;
        if (!shown.isEmpty())
            p.drawImage(shown, image_, QRectF(shown.x() * r, shown.y() * r, shown.width() * r, shown.height() * r));
    }
    const QRegion beyond = event->region() - QRect(0, 0, int(kept.width()), int(kept.height()));
    for (const QRect& rect : beyond)
        p.fillRect(rect, QColor::fromRgb(resolve(background_)));
    if (const QImage* overlay = overlayPicture())
        for (const QRect& rect : event->region())
            p.drawImage(QRectF(rect), *overlay, QRectF(rect.x() * r, rect.y() * r, rect.width() * r, rect.height() * r));
    else
        paintedOnWayland(*this, image_, scaledCover(event->rect(), r));
}

void Canvas::overlayChanged()
{
    // A surface of our own over the canvas would hide what Qt paints over
    // the image.
    if (overlayPicture())
        pushToWayland(*this, image_, QRect(), true);
    update();
}

void Canvas::noteDrawn(const QImage& before, QPoint at)
{
    if (!detail::recordingPixels)
        return;
    for (int y = 0; y < before.height(); ++y) {
        const auto* was = reinterpret_cast<const uint32_t*>(before.constScanLine(y));
        const auto* is = reinterpret_cast<const uint32_t*>(image_.constScanLine(at.y() + y)) + at.x();
        for (int x = 0; x < before.width(); ++x)
            if (was[x] != is[x])
                drawnBy_.note(at.y() + y, at.x() + x, at.x() + x, detail::drawingSite);
    }
}

void Canvas::setUserScale(const ScaleRect& s)
{
    userScale_ = s;
    if (overlayPicture() && isVisible())
        repaint();
    if (!scaleChangeSent_ && QCoreApplication::instance()) {
        scaleChangeSent_ = true;
        QCoreApplication::postEvent(this, new QEvent(userScaleChanged()));
    }
}

QEvent::Type Canvas::userScaleChanged()
{
    static const auto type = QEvent::Type(QEvent::registerEventType());
    return type;
}

bool Canvas::event(QEvent* event)
{
    if (event->type() == userScaleChanged()) {
        scaleChangeSent_ = false;
        return true;
    }
    return QWidget::event(event);
}

void Canvas::resizeEvent(QResizeEvent*) { ensureImage(); }

} // namespace rt
