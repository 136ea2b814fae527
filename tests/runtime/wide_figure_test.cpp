// Figures DrawWidth pixels wide cover exactly that many pixels, for even
// widths too, and line up with the band of a box of the same width. This is
// what keeps lines crisp at a device ratio of 2, where DrawWidth 1 is two
// device pixels.
#include "pixels.h"
#include "sheetfixture.h"

#include <vector>

using namespace rt;
using rt::testing::pixel;

namespace {

constexpr QRgb red = 0xFFFF0000;

class WideFigureTest : public PixelSheetTest {
protected:
    std::vector<int> redRowsAt(int x)
    {
        std::vector<int> rows;
        for (int y = 0; y < 200; ++y)
            if (pixel(pic(), x, y) == red)
                rows.push_back(y);
        return rows;
    }
    std::vector<int> redColumnsAt(int y)
    {
        std::vector<int> cols;
        for (int x = 0; x < 200; ++x)
            if (pixel(pic(), x, y) == red)
                cols.push_back(x);
        return cols;
    }
    int countRed() { return rt::testing::countPixels(rt::testing::picture(pic()), red); }
};

std::vector<int> span(int first, int n)
{
    std::vector<int> v;
    for (int i = 0; i < n; ++i)
        v.push_back(first + i);
    return v;
}

} // namespace

TEST_F(WideFigureTest, LinesAreDrawWidthPixelsAcrossAndLieOnTheBoxBand)
{
    for (int w : {2, 3, 4, 5}) {
        SCOPED_TRACE("DrawWidth " + std::to_string(w));
        pic().Cls();
        pic().setDrawWidth(w);
        const int first = 100 - (w - 1) / 2; // pixels first .. first + w - 1
        pic().Line({50, 100}, {150, 100}, Red);
        EXPECT_EQ(redRowsAt(100), span(first, w));
        pic().Cls();
        pic().Line({100, 50}, {100, 150}, Red);
        EXPECT_EQ(redColumnsAt(100), span(first, w));

        // A line along a box's edge adds nothing to the box.
        pic().Cls();
        pic().Line({50, 100}, {150, 170}, Red, Box);
        const int box = countRed();
        std::vector<int> top = redRowsAt(100);
        top.resize(w); // the top band, above the bottom one
        EXPECT_EQ(top, span(first, w));
        pic().Line({50, 100}, {150, 100}, Red);
        pic().Line({50, 100}, {50, 170}, Red);
        EXPECT_EQ(countRed(), box);
    }
}

TEST_F(WideFigureTest, EvenWidePointIsASquareOfThatSize)
{
    pic().setDrawWidth(2);
    pic().PSet({100, 100}, Red);
    EXPECT_EQ(redColumnsAt(100), span(100, 2));
    EXPECT_EQ(redColumnsAt(101), span(100, 2));
    EXPECT_EQ(countRed(), 4);
}
