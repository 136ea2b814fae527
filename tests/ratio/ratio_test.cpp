// Surfaces at a large device pixel ratio (QT_SCALE_FACTOR, set for each run
// of this binary): the picture kept never exceeds kPicturePixelLimit, and
// the figures that fall inside it are drawn where the ratio puts them.
#include "fixture.h"
#include "sheet.h"
#include <rt/rt.h>

#include <QGuiApplication>
#include <cstdlib>

using namespace rt;

namespace {

constexpr QRgb white = 0xFFFFFFFF, red = 0xFFFF0000;

class RatioTest : public ProgramTest {};

} // namespace

TEST_F(RatioTest, HugeDevicePicturesStayWithinTheLimitAndDrawInside)
{
    const char* set = std::getenv("QT_SCALE_FACTOR");
    ASSERT_NE(set, nullptr) << "run with QT_SCALE_FACTOR set";
    const double factor = std::atof(set);
    PictureBox& pic = form<Sheet>().pic; // hidden: no window system keeps a copy
    ASSERT_DOUBLE_EQ(pic.canvas().ratio(), factor);
    // A line one pixel wide is `width` device pixels wide, from `first`.
    const int width = int(std::lround(factor)), corner = int(std::floor(10 * factor));
    const int first = corner - (width - 1) / 2;
    for (QSize logical : {QSize(400, 300), QSize(1920, 1080), QSize(3840, 2160), QSize(20000, 12000)}) {
        SCOPED_TRACE(std::to_string(logical.width()) + "x" + std::to_string(logical.height()));
        pic.canvas().resize(logical);
        const QSize device = pic.canvas().deviceSize();
        EXPECT_EQ(device, QSize(int(std::ceil(logical.width() * factor - 1e-9)),
                                int(std::ceil(logical.height() * factor - 1e-9))));
        // One unit, one logical pixel; a box 10 pixels in from the corner.
        pic.Cls();
        pic.Scale({0, 0}, {float(logical.width()), float(logical.height())});
        pic.Line({10, 10}, {float(logical.width()) - 10, float(logical.height()) - 10}, Red, Box);
        const QImage& img = rt::testing::picture(pic);
        EXPECT_EQ(img.size(), Canvas::pictureSize(device));
        EXPECT_LE(img.sizeInBytes(), kPicturePixelLimit * 4);
        EXPECT_EQ(img.pixel(first, first) | 0xFF000000u, red);
        EXPECT_EQ(img.pixel(first + width - 1, first + width - 1) | 0xFF000000u, red);
        EXPECT_EQ(img.pixel(first + width, first + width) | 0xFF000000u, white);
        EXPECT_EQ(img.pixel(first - 1, first) | 0xFF000000u, white);
        const PixelRect changed = rt::testing::lastChange(pic);
        EXPECT_EQ(changed.left, first);
        EXPECT_EQ(changed.top, first);
        EXPECT_LT(changed.right, img.width());
        EXPECT_LT(changed.bottom, img.height());
    }
}
