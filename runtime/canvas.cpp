#include "canvas.h"

#include "present.h"

#include <QPaintEvent>
#include <QPainter>
#include <cmath>

namespace rt {

QColor desktopColor(Color c, const QPalette& p)
{
    if (!c.isSystem())
        return QColor(c.red(), c.green(), c.blue());
    switch (c.systemIndex()) {
    case 0x00: return p.color(QPalette::Mid);                      // scroll bar
    case 0x01: return p.color(QPalette::Dark);                     // desktop
    case 0x02: return p.color(QPalette::Highlight);                // active title bar
    case 0x03: return p.color(QPalette::Mid);                      // inactive title bar
    case 0x04: return p.color(QPalette::Button);                   // menu bar
    case 0x05: return p.color(QPalette::Base);                     // window background
    case 0x06: return p.color(QPalette::Shadow);                   // window frame
    case 0x07: return p.color(QPalette::ButtonText);               // menu text
    case 0x08: return p.color(QPalette::WindowText);               // window text
    case 0x09: return p.color(QPalette::HighlightedText);          // title bar text
    case 0x0A: case 0x0B: return p.color(QPalette::Button);        // borders
    case 0x0C: return p.color(QPalette::Mid);                      // workspace
    case 0x0D: return p.color(QPalette::Highlight);
    case 0x0E: return p.color(QPalette::HighlightedText);
    case 0x0F: return p.color(QPalette::Button);                   // button face
    case 0x10: return p.color(QPalette::Dark);                     // button shadow
    case 0x11: return p.color(QPalette::Disabled, QPalette::Text); // grey text
    case 0x12: return p.color(QPalette::ButtonText);
    case 0x13: return p.color(QPalette::Disabled, QPalette::WindowText);
    case 0x14: return p.color(QPalette::Light);                    // 3D highlight
    case 0x15: return p.color(QPalette::Shadow);                   // 3D dark shadow
    case 0x16: return p.color(QPalette::Midlight);                 // 3D light
    case 0x17: return p.color(QPalette::ToolTipText);
    case 0x18: return p.color(QPalette::ToolTipBase);
    default: return Qt::black;
    }
}

Canvas::Canvas(QWidget* parent, Retention retention) : QWidget(parent), retention_(retention)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
}

double Canvas::ratio() const { return devicePixelRatioF(); }

QSize Canvas::deviceSize() const { return deviceSize(ratio()); }

QSize Canvas::deviceSize(double r) const
{
    return QSize(int(std::ceil(width() * r - 1e-9)), int(std::ceil(height() * r - 1e-9)));
}

QRgb Canvas::resolve(Color c) const { return desktopColor(c, palette()).rgb() | 0xFF000000u; }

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
}

QImage& Canvas::image()
{
    ensureImage();
    return image_;
}

Raster Canvas::raster()
{
    QImage& img = image();
    Raster r(reinterpret_cast<uint32_t*>(img.bits()), img.width(), img.height(), int(img.bytesPerLine() / 4));
    r.noteSpansIn(&drawn_);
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
    if (isVisible())
        present({0, 0, image_.width() - 1, image_.height() - 1});
}

void Canvas::forget()
{
    if (retention_ == Retention::Lost) {
        ensureImage();
        image_.fill(resolve(background_));
        update();
    }
}

void Canvas::present(const PixelRect& r)
{
    if (isVisible() && (!r.empty() || !drawn_.empty()))
        presentNow(*this, QRect(QPoint(r.left, r.top), QPoint(r.right, r.bottom)), drawn_);
    drawn_.clear();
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
