#include "canvas.h"

#include "x11push.h"

#include <QCoreApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QWindow>
#include <algorithm>
#include <cmath>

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

void Canvas::ensureImage()
{
    // Asked before every figure: the ratio is looked up once.
    const double r = ratio();
    QSize want = deviceSize(r).expandedTo(QSize(1, 1));
    if (image_.size() == want && image_.devicePixelRatio() == r)
        return;
    // A new size keeps what fits of the old picture; the rest is background.
    QImage next(want, QImage::Format_RGB32);
    next.fill(resolve(background_));
    if (!image_.isNull() && image_.devicePixelRatio() == r) {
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

Raster Canvas::raster()
{
    ensureImage();
    Raster r(reinterpret_cast<uint32_t*>(image_.bits()), image_.width(), image_.height(),
             int(image_.bytesPerLine() / 4));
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
    if (isVisible())
        present({0, 0, image_.width() - 1, image_.height() - 1});
}

void Canvas::forget()
{
    if (retention_ == Retention::Lost) {
        ensureImage();
        image_.fill(resolve(background_));
        memory_.forget();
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
    // A figure that changed nothing still goes: the window may have lost
    // pixels that it is to repair.
    if (isVisible()) {
        const QRect deviceRect(QPoint(r.left, r.top), QPoint(r.right, r.bottom));
        const QRect logical = deviceRect.isEmpty() ? QRect() : logicalCover(deviceRect, ratio());
        if (pushPastQt(deviceRect)) {
            if (!logical.isEmpty())
                shownPast(logical); // Qt's own copy of the window catches up later
        } else if (!logical.isEmpty()) {
            repaint(logical);
        }
    }
    drawn_.clear();
}

bool Canvas::pushPastQt(const QRect& deviceRect)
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
    return pushToX11(placement_.target, image_, deviceRect, drawn_);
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
        t = X11Target{host->internalWinId(), {}, {}, 0, true}; // a window new to us: its first push repairs it whole
    t.origin = mapTo(host, QPoint(0, 0)) * k;
    t.visible = scaled(uncovered(*this, *host), k);
    placement_.pushable = true;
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
    const double r = ratio();
    for (const QRect& rect : event->region()) {
        QRectF source(rect.x() * r, rect.y() * r, rect.width() * r, rect.height() * r);
        p.drawImage(QRectF(rect), image_, source);
    }
}

void Canvas::resizeEvent(QResizeEvent*) { ensureImage(); }

} // namespace rt
