// Text written into a canvas's picture: drawn by Qt, past the raster.
#include "canvas.h"

#include "lesson/stepping.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

namespace rt {

namespace {

// The box of the pixels of `after` that differ from `before`, a copy of
// its part at `at`.
PixelRect changedBetween(const QImage& before, const QImage& after, QPoint at)
{
    PixelRect changed;
    for (int y = 0; y < before.height(); ++y) {
        const auto* was = reinterpret_cast<const uint32_t*>(before.constScanLine(y));
        const auto* is = reinterpret_cast<const uint32_t*>(after.constScanLine(at.y() + y)) + at.x();
        for (int x = 0; x < before.width(); ++x)
            if (was[x] != is[x])
                changed.include(at.x() + x, at.x() + x, at.y() + y);
    }
    return changed;
}

} // namespace

PrintedText Canvas::print(const std::string& text, double x, double y, Color color)
{
    prepareToDraw();
    QFont textFont = font();
    textFont.setStyleStrategy(QFont::NoAntialias);
    const QFontMetricsF metrics(textFont);
    const QString s = QString::fromStdString(text);
    const double r = ratio();
    const double lineHeight = metrics.height();
    PrintedText printed{{}, lineHeight * r}; // nothing changed, unless the text lands near the picture
    writePastRaster([&](QImage& img) {
        if (!std::isfinite(x) || !std::isfinite(y) || std::fabs(x) >= 1e7 || std::fabs(y) >= 1e7)
            return;
        const QPointF topLeft(x / r, y / r);
        const QRectF box(topLeft, QSizeF(metrics.horizontalAdvance(s) + 2, lineHeight));
        // What the text may touch: its box and a line's height around it,
        // within the picture; the pixels it changed there are shown.
        const QRectF room = box.adjusted(-lineHeight, -lineHeight, lineHeight, lineHeight);
        const QRect reach = QRectF(room.x() * r, room.y() * r, room.width() * r, room.height() * r)
                                .toAlignedRect()
                                .intersected(img.rect());
        if (reach.isEmpty())
            return;
        const QImage before = img.copy(reach);
        QPainter p(&img);
        p.setClipRect(QRectF(reach.x() / r, reach.y() / r, reach.width() / r, reach.height() / r));
        p.setFont(textFont);
        p.setPen(QColor::fromRgb(resolve(color)));
        p.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, s);
        p.end();
        printed.changed = changedBetween(before, img, reach.topLeft());
        noteDrawn(before, reach.topLeft());
    });
    return printed;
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


} // namespace rt
