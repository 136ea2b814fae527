#pragma once
// How a command button lays out its caption. Internal to the run time.
#include <QFont>
#include <QRect>
#include <QString>

namespace rt {

// The caption in the button's font on one line if it fits the area, else
// wrapped onto more lines; a caption too long for either gets the largest
// font, in half points below the button's own, at which it fits, and six
// points at the least.
struct CaptionLayout {
    QFont font;
    int flags; // alignment, and whether it wraps
};

CaptionLayout fitCaption(const QFont& buttonFont, const QString& caption, const QRect& area);

} // namespace rt
