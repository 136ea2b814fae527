// A button's caption: the layout found by the run time's search is the one
// found by trying every half point down from the button's own font.
#include "captionfit.h"

#include <QApplication>
#include <QFontMetrics>
#include <gtest/gtest.h>

using namespace rt;

namespace {

// The plain walk: each size from the top until one fits, six points at the least.
CaptionLayout everySizeFromTheTop(QFont font, const QString& caption, const QRect& area)
{
    for (;;) {
        const QFontMetrics m(font);
        const bool oneLine = m.horizontalAdvance(caption) <= area.width();
        const int flags = Qt::AlignCenter | (oneLine ? 0 : Qt::TextWordWrap);
        const QRect needed = m.boundingRect(area, flags, caption);
        if ((needed.height() <= area.height() && needed.width() <= area.width()) || font.pointSizeF() <= 6)
            return {font, flags};
        font.setPointSizeF(font.pointSizeF() - 0.5);
    }
}

struct Case {
    const char* caption;
    int width, height; // the area inside the button's edge, in pixels
};

const Case cases[] = {
    {"Пуск", 67, 21},                     // fits at once
    {"Скорость вращения", 107, 21},       // smaller, on one line
    {"Скорость вращения", 70, 40},        // wrapped, tall enough for two lines
    {"Скорость вращения", 60, 21},        // smaller and wrapped
    {"Нарисовать домик с крышей и окном", 107, 21},
    {"Нарисовать домик с крышей и окном", 90, 60},
    {"Переполненнаякнопкабезпробелов", 80, 21}, // one word, never wrapped
    {"Очень длинная подпись", 12, 8},     // nothing fits: six points
    {"А", 4, 4},
    {"Пуск", 67, 8},                      // wide enough, never tall enough: six points
    {"", 50, 20},
};

const double buttonSizes[] = {9.0, 12.0, 7.0, 6.0, 8.25};

TEST(CaptionFit, IsTheLargestSizeTheWalkFromTheTopFinds)
{
    for (const Case& c : cases)
        for (const double size : buttonSizes) {
            QFont font = QApplication::font();
            font.setPointSizeF(size);
            const QString caption = QString::fromUtf8(c.caption);
            const QRect area(3, 2, c.width, c.height);
            const CaptionLayout expected = everySizeFromTheTop(font, caption, area);
            const CaptionLayout got = fitCaption(font, caption, area);
            EXPECT_EQ(got.font.pointSizeF(), expected.font.pointSizeF())
                << "«" << c.caption << "» in " << c.width << "x" << c.height << " from " << size << " points";
            EXPECT_EQ(got.flags, expected.flags)
                << "«" << c.caption << "» in " << c.width << "x" << c.height << " from " << size << " points";
            EXPECT_EQ(got.font.family(), font.family());
        }
}

} // namespace
