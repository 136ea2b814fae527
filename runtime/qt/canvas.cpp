#include "canvas.h"

#include "errorreport.h"
#include "rt/error.h"
#include "rt/surface.h"
#include "screen/layoutevents.h"
#include "screen/screenroutes.h"

#include <QCoreApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

namespace rt {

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

Canvas::Canvas(QWidget* parent, Retention retention)
    : QWidget(parent), routes_(std::make_unique<ScreenRoutes>(*this)), retention_(retention)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
}

Canvas::~Canvas() = default;

// Every picture of the Qt front end is a canvas.
Canvas& Surface::canvas() const { return static_cast<Canvas&>(*picture_); }

double Canvas::ratio() const
{
    const uint64_t epoch = layoutEvents::epoch();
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
    writePastRaster([this](QImage& image) { image.fill(resolve(background_)); });
    drawnBy_.clear();
    if (isVisible() && !image_.isNull())
        present({0, 0, image_.width() - 1, image_.height() - 1});
}

void Canvas::loseUnkeptPicture()
{
    if (retention_ == Retention::Lost) {
        writePastRaster([this](QImage& image) { image.fill(resolve(background_)); });
        drawnBy_.clear();
        update();
    }
}

namespace {

// The device pixels that cover a logical rectangle.
QRect scaledCover(const QRect& logical, double ratio)
{
    const int x0 = int(std::floor(logical.left() * ratio)), y0 = int(std::floor(logical.top() * ratio));
    const int x1 = int(std::ceil((logical.right() + 1) * ratio)), y1 = int(std::ceil((logical.bottom() + 1) * ratio));
    return QRect(x0, y0, x1 - x0, y1 - y0);
}

} // namespace

Presenter& Canvas::presenter()
{
    const uint64_t epoch = layoutEvents::epoch();
    if (!presenter_ || placedAt_ != epoch) {
        placedAt_ = epoch;
        presenter_ = &routes_->choose(placeOnScreen(*this, ratio()));
    }
    return *presenter_;
}

void Canvas::present(const PixelRect& r)
{
    // A figure that changed nothing still goes to an X11 window: the window
    // may have lost pixels that it is to repair.
    if (isVisible()) {
        const QRect deviceRect(QPoint(r.left, r.top), QPoint(r.right, r.bottom));
        const Changes changes{image_, deviceRect, drawn_, overlayPicture()};
        Presenter& p = presenter();
        switch (p.show(changes)) {
        case Presenter::Shown::PastQt:
            if (!deviceRect.isEmpty())
                shownPast(logicalCover(deviceRect, ratio())); // Qt's own copy of the window catches up later
            break;
        case Presenter::Shown::OnScreen:
            break;
        case Presenter::Shown::NotShown:
            routes_->repaint().show(changes);
            break;
        }
        if (p.hasLeftovers())
            sendLeftoversOnceIdle();
    }
    if (detail::recordingPixels)
        drawnBy_.note(drawn_, detail::drawingSite);
    drawn_.clear();
}

void Canvas::sendLeftoversOnceIdle()
{
    if (leftoversQueued_)
        return;
    leftoversQueued_ = true;
    QTimer::singleShot(0, this, [this] {
        leftoversQueued_ = false;
        Presenter& had = *presenter_;
        if (!had.hasLeftovers() || !isVisible())
            return;
        if (&presenter() != &had || !had.sendLeftovers({image_, QRect(), drawn_, overlayPicture()}))
            update(); // no longer shown past Qt: Qt paints it
    });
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
    // Each part clipped to itself: under a clip of several rectangles Qt
    // copies the pixels span by span, on threads it starts for that.
    for (const QRect& rect : event->region()) {
        const QRectF shown = QRectF(rect) & kept;
        if (shown.isEmpty())
            continue;
        p.setClipRect(rect);
        p.drawImage(shown, image_, QRectF(shown.x() * r, shown.y() * r, shown.width() * r, shown.height() * r));
    }
    p.setClipping(false);
    const QRegion beyond = event->region() - QRect(0, 0, int(kept.width()), int(kept.height()));
    for (const QRect& rect : beyond)
        p.fillRect(rect, QColor::fromRgb(resolve(background_)));
    if (const QImage* overlay = overlayPicture()) {
        for (const QRect& rect : event->region()) {
            p.setClipRect(rect);
            p.drawImage(QRectF(rect), *overlay, QRectF(rect.x() * r, rect.y() * r, rect.width() * r, rect.height() * r));
        }
    } else if (presenter_) // before the first figure none has a surface of its own to keep up
        presenter_->painted(image_, scaledCover(event->rect(), r));
}

void Canvas::overlayChanged()
{
    // A surface of our own over the canvas would hide what Qt paints over
    // the image.
    if (overlayPicture() && presenter_)
        presenter_->overlayShown(image_);
    update();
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
