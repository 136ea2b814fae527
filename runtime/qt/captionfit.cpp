#include "captionfit.h"

#include <QFontMetrics>
#include <algorithm>
#include <cmath>

namespace rt {

namespace {

constexpr double step = 0.5;     // points between the sizes tried
constexpr double smallest = 6.0; // the size taken even where nothing fits

struct Trial {
    int flags;
    bool fits;
    int oneLineWidth; // the caption's width on one line, in pixels
};

Trial tryAt(const QFont& font, const QString& caption, const QRect& area)
{
    const QFontMetrics m(font);
    const int width = m.horizontalAdvance(caption);
    const int flags = Qt::AlignCenter | (width <= area.width() ? 0 : Qt::TextWordWrap);
    const QRect needed = m.boundingRect(area, flags, caption);
    return {flags, needed.height() <= area.height() && needed.width() <= area.width(), width};
}

} // namespace

CaptionLayout fitCaption(const QFont& buttonFont, const QString& caption, const QRect& area)
{
    const Trial own = tryAt(buttonFont, caption, area);
    const double top = buttonFont.pointSizeF();
    // The sizes run down from the button's own, `smaller` half points below it.
    int last = 0;
    while (top - last * step > smallest)
        ++last;
    if (own.fits || last == 0)
        return {buttonFont, own.flags};
    const auto sized = [&](int smaller) {
        QFont f = buttonFont;
        f.setPointSizeF(top - smaller * step);
        return f;
    };
    // Every size tried costs a font of its own. The first guess is where the
    // caption would just fit on one line, widths growing with the size; the
    // search walks on from there to the largest size that fits.
    const int width = std::max(1, own.oneLineWidth);
    int smaller = std::clamp(int(std::ceil((top - top * area.width() / width) / step)), 1, last);
    Trial t = tryAt(sized(smaller), caption, area);
    if (!t.fits) {
        while (smaller < last && !t.fits)
            t = tryAt(sized(++smaller), caption, area);
        return {sized(smaller), t.flags};
    }
    while (smaller > 1) {
        const Trial larger = tryAt(sized(smaller - 1), caption, area);
        if (!larger.fits)
            break;
        --smaller;
        t = larger;
    }
    return {sized(smaller), t.flags};
}

} // namespace rt
