// The numbers behind the coordinate grid, the readout and the printed page:
// round grid steps for the scales the programs set, the values the lines
// stand at, coordinates written to a meaningful precision, and where a
// picture goes on paper. Pure tables.
#include "pagefit.h"
#include "ruler.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace rt;

namespace {

struct StepCase {
    const char* where;
    double extent; // user units across, as Scale makes it (negative: upwards)
    double step;
};

class GridSteps : public ::testing::TestWithParam<StepCase> {};

} // namespace

TEST_P(GridSteps, RoundStepGivingFourToTenParts)
{
    const StepCase& c = GetParam();
    EXPECT_DOUBLE_EQ(gridStep(c.extent), c.step) << c.where;
    const double parts = std::fabs(c.extent) / c.step;
    EXPECT_GT(parts, 4) << c.where;
    EXPECT_LE(parts, 10 + 1e-9) << c.where;
    const double mantissa = c.step / std::pow(10.0, std::floor(std::log10(c.step) + 1e-12));
    EXPECT_TRUE(std::fabs(mantissa - 1) < 1e-9 || std::fabs(mantissa - 2) < 1e-9 || std::fabs(mantissa - 5) < 1e-9)
        << c.where << ": " << c.step;
}

INSTANTIATE_TEST_SUITE_P(ProgramScales, GridSteps, ::testing::Values(
    StepCase{"Домики across, Scale (0, 170)-(350, 0)", 350, 50},
    StepCase{"Домики down (upwards)", -170, 20},
    StepCase{"easel's design scale across", 1.1287498, 0.2},
    StepCase{"easel's design scale down", 1, 0.1},
    StepCase{"easel after «Система координат» across", 100, 10},
    StepCase{"easel after «Система координат» down", -100, 10},
    StepCase{"График across, Scale (-10, 2)-(10, -2)", 20, 2},
    StepCase{"График down", -4, 0.5},
    StepCase{"orrery and drift, Scale (-10, 10)-(10, -10)", -20, 2},
    StepCase{"twips across Домики's Form1 (609 px)", 9135, 1000},
    StepCase{"twips down Домики's Form1 (387 px)", 5805, 1000},
    StepCase{"twips across orrery's picture (189 px)", 2835, 500},
    StepCase{"twips across easel's picture (263 px)", 3945, 500},
    StepCase{"a tiny extent", 0.0003, 0.00005},
    StepCase{"a huge extent", 7.5e9, 1e9}));

TEST(GridSteps, NoStepForAnEmptyOrEndlessAxis)
{
    EXPECT_EQ(gridStep(0), 0);
    EXPECT_EQ(gridStep(INFINITY), 0);
    EXPECT_EQ(gridStep(NAN), 0);
    EXPECT_TRUE(gridValues(0, 10, 0).empty());
    EXPECT_TRUE(gridValues(0, 1e12, 1).empty()) << "millions of lines are none";
}

TEST(GridValues, MultiplesOfTheStepInsideTheAxisEitherWayRound)
{
    EXPECT_EQ(gridValues(0, 350, 50), (std::vector<double>{0, 50, 100, 150, 200, 250, 300, 350}));
    EXPECT_EQ(gridValues(170, 0, 20), (std::vector<double>{0, 20, 40, 60, 80, 100, 120, 140, 160}));
    EXPECT_EQ(gridValues(-10, 10, 5), (std::vector<double>{-10, -5, 0, 5, 10}));
    EXPECT_EQ(gridValues(2, -2, 0.5).size(), 9u);
    const std::vector<double> around = gridValues(-0.9, 0.9, 0.2);
    ASSERT_EQ(around.size(), 9u);
    EXPECT_FALSE(std::signbit(around[4])) << "the middle line is 0, not -0";
    EXPECT_NEAR(around.front(), -0.8, 1e-12);
}

namespace {
struct NumberCase {
    double value, resolution;
    const char* text;
};
class AxisNumbers : public ::testing::TestWithParam<NumberCase> {};
} // namespace

TEST_P(AxisNumbers, RoundedAndWrittenWithADecimalComma)
{
    const NumberCase& c = GetParam();
    EXPECT_EQ(axisNumber(c.value, c.resolution), c.text) << c.value << " at " << c.resolution;
}

INSTANTIATE_TEST_SUITE_P(Table, AxisNumbers, ::testing::Values(
    NumberCase{175.2, 1, "175"}, NumberCase{0.5, 0.1, "0,5"}, NumberCase{-3.04, 0.1, "-3,0"},
    NumberCase{-0.04, 0.1, "0,0"}, NumberCase{1234, 10, "1230"}, NumberCase{1.1287, 0.01, "1,13"},
    NumberCase{-10, 1, "-10"}, NumberCase{2000, 1000, "2000"}, NumberCase{0.00015, 0.00001, "0,00015"}));

TEST(Readout, ThreeSignificantDigitsOfEachExtent)
{
    EXPECT_DOUBLE_EQ(readoutResolution(350), 1);
    EXPECT_DOUBLE_EQ(readoutResolution(100), 1);
    EXPECT_DOUBLE_EQ(readoutResolution(-170), 1);
    EXPECT_DOUBLE_EQ(readoutResolution(20), 0.1);
    EXPECT_DOUBLE_EQ(readoutResolution(-4), 0.01);
    EXPECT_DOUBLE_EQ(readoutResolution(1.1287498), 0.01);
    EXPECT_DOUBLE_EQ(readoutResolution(9135), 10);
    EXPECT_EQ(readoutText(12.46, -3.04, 20, -20), "x = 12,5; y = -3,0");
}

namespace {
struct FitCase {
    const char* what;
    int width, height;
    double pageWidth, pageHeight;
    int factor;
    double x, y, w, h;
};
class PageFits : public ::testing::TestWithParam<FitCase> {};
} // namespace

TEST_P(PageFits, CentredFittedAspectKeptWholePixelsFirst)
{
    const FitCase& c = GetParam();
    const PageFit f = fitToPage(c.width, c.height, c.pageWidth, c.pageHeight);
    EXPECT_EQ(f.factor, c.factor) << c.what;
    EXPECT_NEAR(f.x, c.x, 1e-6) << c.what;
    EXPECT_NEAR(f.y, c.y, 1e-6) << c.what;
    EXPECT_NEAR(f.width, c.w, 1e-6) << c.what;
    EXPECT_NEAR(f.height, c.h, 1e-6) << c.what;
    EXPECT_NEAR(f.width / f.height, double(c.width) / c.height, 1e-9) << c.what << ": aspect";
}

INSTANTIATE_TEST_SUITE_P(Table, PageFits, ::testing::Values(
    FitCase{"easel's square picture on A4 at 1200 dpi", 263, 263, 9440, 13200, 35, 0, (13200 - 9440) / 2.0, 9440, 9440},
    FitCase{"Домики's wide form on a tall page", 609, 387, 4000, 6000, 6, 0, (6000 - 4000 * 387 / 609.0) / 2, 4000,
            4000 * 387 / 609.0},
    FitCase{"a tall picture on a wide page", 100, 400, 1000, 800, 2, 400, 0, 200, 800},
    FitCase{"a picture larger than the page is only shrunk", 2000, 1000, 1000, 1000, 1, 0, 250, 1000, 500},
    FitCase{"an exact fit", 100, 50, 300, 150, 3, 0, 0, 300, 150}));
