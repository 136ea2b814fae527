#include "picture/gridoverlay.h"

#include "ruler.h"
#include "usermap.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <vector>

namespace rt {

GridOverlay::GridOverlay(Canvas& canvas) : canvas_(canvas) { canvas_.setOverlay(this); }

GridOverlay::~GridOverlay() = default; // goes with its canvas, which paints no more

bool GridOverlay::Key::operator==(const Key& o) const
{
    return size == o.size && ratio == o.ratio && scale.left == o.scale.left && scale.top == o.scale.top
           && scale.width == o.scale.width && scale.height == o.scale.height && scale.twips == o.scale.twips
           && background == o.background;
}

void GridOverlay::show(Shown s)
{
    if (s == shown_)
        return;
    shown_ = s;
    canvas_.overlayChanged();
}

const QImage* GridOverlay::picture()
{
    if (!shown())
        return nullptr;
    const Key key{canvas_.deviceSize().expandedTo(QSize(1, 1)), canvas_.ratio(), canvas_.userScale(),
                  canvas_.backgroundRgb()};
    if (!(key == key_) || picture_.isNull())
        render(key);
    return &picture_;
}

namespace {

// One grid line: where it stands in device pixels and what it stands for.
struct Mark {
    int pixel;
    double value;
};

std::vector<Mark> marks(double from, double to, double step, int pixels, double (UserMap::*toPixel)(double) const,
                        const UserMap& map)
{
    std::vector<Mark> out;
    for (double v : gridValues(from, to, step)) {
        const double at = std::floor((map.*toPixel)(v));
        if (at >= 0 && at < pixels)
            out.push_back({int(at), v});
    }
    std::sort(out.begin(), out.end(), [](const Mark& a, const Mark& b) { return a.pixel < b.pixel; });
    return out;
}

} // namespace

void GridOverlay::render(const Key& key)
{
    key_ = key;
    picture_ = QImage(key.size, QImage::Format_ARGB32_Premultiplied);
    picture_.fill(Qt::transparent);
    const int w = key.size.width(), h = key.size.height();
    const UserMap map = UserMap::of(key.scale, key.ratio, w, h);
    // The user area the canvas spans, edge to edge.
    const double x0 = map.userX(0), x1 = map.userX(w), y0 = map.userY(0), y1 = map.userY(h);
    const double stepX = gridStep(x1 - x0), stepY = gridStep(y1 - y0);
    const std::vector<Mark> columns = marks(x0, x1, stepX, w, &UserMap::x, map);
    const std::vector<Mark> rows = marks(y0, y1, stepY, h, &UserMap::y, map);

    // Dark lines on a light picture, light ones on a dark picture.
    const QColor bg = QColor::fromRgb(key.background);
    const bool light = 0.299 * bg.red() + 0.587 * bg.green() + 0.114 * bg.blue() > 128;
    const QColor ink = light ? QColor(0, 0, 0) : QColor(255, 255, 255);
    auto shade = [&](int alpha) { QColor c = ink; c.setAlpha(alpha); return c; };
    const int thin = std::max(1, int(std::lround(key.ratio)));

    QPainter p(&picture_);
    p.setCompositionMode(QPainter::CompositionMode_Source); // a crossing is not darker than a line
    for (const Mark& m : columns) {
        const bool axis = m.value == 0;
        p.fillRect(QRect(m.pixel, 0, axis ? 2 * thin : thin, h), shade(axis ? 170 : 80));
    }
    for (const Mark& m : rows) {
        const bool axis = m.value == 0;
        p.fillRect(QRect(0, m.pixel, w, axis ? 2 * thin : thin), shade(axis ? 170 : 80));
    }

    // The numbers, small, each with a halo of the background so that it
    // reads over lines and drawing; one that would crowd the last is left out.
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    QFont font = canvas_.font();
    font.setPixelSize(std::max(8, int(std::lround(10 * key.ratio))));
    p.setFont(font);
    const QFontMetrics fm(font);
    const int gap = int(std::lround(2 * key.ratio));
    const double labelX = std::pow(10.0, std::floor(std::log10(stepX) + 1e-12));
    const double labelY = std::pow(10.0, std::floor(std::log10(stepY) + 1e-12));
    auto label = [&](const QRect& box, const QString& text) {
        QColor halo = bg;
        halo.setAlpha(190);
        p.fillRect(box.adjusted(-1, 0, 1, 0), halo);
        p.setPen(shade(230));
        p.drawText(box, Qt::AlignLeft | Qt::AlignTop, text);
    };
    const int bottomBand = fm.height() + gap;
    int freeFrom = 0;
    for (const Mark& m : columns) {
        const QString text = QString::fromStdString(axisNumber(m.value, labelX));
        const QRect box(m.pixel + gap, h - bottomBand, fm.horizontalAdvance(text), fm.height());
        if (box.left() >= freeFrom && box.right() < w) {
            label(box, text);
            freeFrom = box.right() + 3 * gap;
        }
    }
    int freeAbove = h - bottomBand - gap; // up the left edge, clear of the lower numbers
    for (auto m = rows.rbegin(); m != rows.rend(); ++m) {
        const QString text = QString::fromStdString(axisNumber(m->value, labelY));
        const QRect box(gap, m->pixel - fm.height(), fm.horizontalAdvance(text), fm.height());
        if (box.bottom() < freeAbove && box.top() >= 0) {
            label(box, text);
            freeAbove = box.top() - gap;
        }
    }
}

} // namespace rt
