// График in process: the calls of one drawing in their order, the curve's
// points, where the labels land, and the way out.
#include "callsites.h"
#include "fixture.h"
#include "picture/picturetools.h"
#include "form1.h"
#include "formwindow.h"
#include "pixels.h"
#include "shownform.h"

#include <cmath>
#include <set>

using rt::GraphicsCall;
using rt::LineShape;
using Kind = GraphicsCall::Kind;

namespace {

class SineGraphTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        f().Show();
    }
    Form1& f() { return rt::form<Form1>(); }
    rt::PictureBox& pic() { return f().Picture1; }
    void draw() { f().button("Command1").click(); }

    std::vector<GraphicsCall> callsOf(Kind kind)
    {
        std::vector<GraphicsCall> out;
        for (const GraphicsCall& c : rt::testing::calls(pic()))
            if (c.kind == kind)
                out.push_back(c);
        return out;
    }
    QRgb ink() { return pic().canvas().resolve(pic().ForeColor()); }
    // Ink pixels in the picture's rectangle [x0, x1) × [y0, y1).
    int inkIn(int x0, int y0, int x1, int y1)
    {
        return rt::testing::countPixels(rt::testing::picture(pic()), ink(), QRect(QPoint(x0, y0), QPoint(x1 - 1, y1 - 1)));
    }
};

} // namespace

// Centred by the desktop.
INSTANTIATE_TEST_SUITE_P(SineGraph, ShownForms, ::testing::Values(ShownForm{
    "Form1", &defaultForm<Form1>, "Form1", QSize(669, 547), std::nullopt,
    {{"Picture1", QRect(72, 72, 505, 313)}}, {"Picture1", "График", "Выход"}}), rowName);

TEST_F(SineGraphTest, ThePictureDrawsInsideItsFrameWithAThinPenAndNoFill)
{
    EXPECT_EQ(rt::testing::picture(pic()).size(), QSize(505 - 4, 313 - 4)); // inside its frame
    EXPECT_EQ(pic().DrawWidth(), 1);
    EXPECT_EQ(pic().FillStyle(), rt::FillStyle::Transparent);
}

TEST_F(SineGraphTest, OneClickDrawsCurveAxesAndLabelsInThisOrder)
{
    draw();
    const std::vector<GraphicsCall>& calls = rt::testing::calls(pic());
    ASSERT_EQ(calls.size(), 1 + 2001 + 1 + 2 * 21 + 1 + 2 * 5);

    EXPECT_EQ(calls[0].kind, Kind::Scale);
    EXPECT_EQ(std::tuple(calls[0].a.x, calls[0].a.y, calls[0].b.x, calls[0].b.y), std::tuple(-10.f, 2.f, 10.f, -2.f));
    for (size_t i = 1; i <= 2001; ++i)
        ASSERT_EQ(calls[i].kind, Kind::PSet) << i;

    size_t i = 2002;
    auto expectAxis = [&](float x1, float y1, float x2, float y2) {
        EXPECT_EQ(calls[i].kind, Kind::Line);
        EXPECT_EQ(calls[i].shape, LineShape::Segment);
        EXPECT_EQ(std::tuple(calls[i].a.x, calls[i].a.y, calls[i].b.x, calls[i].b.y), std::tuple(x1, y1, x2, y2));
        ++i;
    };
    auto expectLabel = [&](float x, float y, int value) {
        SCOPED_TRACE("label " + std::to_string(value));
        EXPECT_EQ(calls[i].kind, Kind::PSet);
        EXPECT_EQ(std::pair(calls[i].a.x, calls[i].a.y), std::pair(x, y));
        EXPECT_EQ(calls[i + 1].kind, Kind::Print);
        EXPECT_EQ(std::pair(calls[i + 1].a.x, calls[i + 1].a.y), std::pair(x, y)); // where the point left the pen
        EXPECT_EQ(calls[i + 1].text, std::to_string(value));
        i += 2;
    };
    expectAxis(-10, 0, 10, 0);
    for (int t = -10; t <= 10; ++t)
        expectLabel(float(t), 0, t);
    expectAxis(0, 2, 0, -2);
    for (int t = -2; t <= 2; ++t)
        expectLabel(0, float(t), t);

    for (size_t k = 1; k < calls.size(); ++k)
        EXPECT_EQ(calls[k].color, pic().ForeColor()) << k; // no colour is given anywhere
    EXPECT_EQ(f().tick, 3);
}

TEST_F(SineGraphTest, CurveFollowsTheAccumulatedStepFromMinusTenToTen)
{
    draw();
    const std::vector<GraphicsCall> points = callsOf(Kind::PSet);
    ASSERT_GE(points.size(), 2001u);
    EXPECT_EQ(points.front().a.x, -10.f);
    EXPECT_EQ(points.front().a.y, float(std::sin(-10.0)));
    EXPECT_NEAR(points.front().a.y, 0.544, 1e-3);
    EXPECT_EQ(points[2000].a.x, 10.f);

    // The abscissa is added up step by step; computing it as −10 + k × 0.01
    // gives other single-precision values at some points.
    double plotX = -10;
    int differsFromMultiples = 0;
    for (int k = 0; k < 2001; ++k) {
        SCOPED_TRACE(k);
        ASSERT_EQ(points[k].a.x, float(plotX));
        ASSERT_EQ(points[k].a.y, float(std::sin(plotX)));
        ASSERT_LE(std::fabs(points[k].a.y), 1.f);
        const double multiple = -10 + k * 0.01;
        differsFromMultiples += float(multiple) != float(plotX) || float(std::sin(multiple)) != float(std::sin(plotX));
        if (k < 2000)
            plotX += 0.01;
    }
    EXPECT_NEAR(plotX, 9.99999999999966, 1e-14);
    EXPECT_GT(plotX + 0.01, 10.0); // the next value ends the loop
    EXPECT_GT(differsFromMultiples, 0);
}

TEST_F(SineGraphTest, LabelsShowAtTheLeftAndTopEdgesAndFallOffTheRightAndBottom)
{
    draw();
    const QSize size = rt::testing::picture(pic()).size();
    const int axisRow = size.height() / 2, axisColumn = size.width() / 2;
    // The label of −10 starts at the left edge just below the x axis; that of
    // 2 at the top edge just right of the y axis.
    EXPECT_GT(inkIn(0, axisRow + 2, 16, axisRow + 16), 0);
    EXPECT_GT(inkIn(axisColumn + 2, 0, axisColumn + 14, 14), 0);
    // The bottom strip right of the y axis stays empty: −2 is written below the edge.
    EXPECT_EQ(inkIn(axisColumn + 2, size.height() - 20, axisColumn + 30, size.height()), 0);

    // The labels of 10 and −2 begin on the right and bottom edges, outside.
    const std::vector<GraphicsCall> labels = callsOf(Kind::Print);
    ASSERT_EQ(labels.size(), 26u);
    EXPECT_EQ(labels[20].text, "10");
    EXPECT_EQ(std::pair(labels[20].a.x, labels[20].a.y), std::pair(10.f, 0.f));
    EXPECT_EQ(labels[21].text, "-2");
    EXPECT_EQ(std::pair(labels[21].a.x, labels[21].a.y), std::pair(0.f, -2.f));
}

TEST_F(SineGraphTest, SecondClickLeavesThePictureAsItWas)
{
    draw();
    const QImage before = rt::testing::picture(pic()).copy();
    EXPECT_GT(inkIn(0, 0, before.width(), before.height()), 2001 / 4);
    draw();
    EXPECT_EQ(rt::testing::picture(pic()), before);
    EXPECT_EQ(f().tick, 3);
    EXPECT_TRUE(desktop.errors.empty());
}

TEST_F(SineGraphTest, NothingIsDrawnOnTheFormItself)
{
    draw();
    EXPECT_TRUE(rt::testing::calls(f()).empty());
}

TEST_F(SineGraphTest, ExitEndsTheProgram)
{
    draw();
    f().button("Command2").click();
    EXPECT_TRUE(rt::programEnded());
    EXPECT_FALSE(rt::isLoaded<Form1>());
}

// ---- The lines behind the figures ------------------------------------------

TEST_F(SineGraphTest, EveryCallNamesTheLineOfForm1ThatMadeIt)
{
    using rt::testing::SiteRun;
    Form1& f = rt::form<Form1>();
    showExposed(f);
    rt::PictureBox& picture = f.picture("Picture1");
    rt::SurfaceTools::of(picture.canvas())->readout().show(rt::Shown::On); // F3: the pixels' lines are kept
    f.button("Command1").click();
    auto at = [](unsigned line, int count = 1) { return SiteRun{{"form1.cpp", line}, count}; };
    const std::vector<SiteRun> want = rt::testing::joined({{at(17), at(23, 2001), at(28)},
                                                           rt::testing::repeated({at(30), at(31)}, 21),
                                                           {at(35)},
                                                           rt::testing::repeated({at(37), at(38)}, 5)});
    EXPECT_EQ(rt::testing::runsOf(rt::testing::sitesOf(picture)), want);
    for (auto [line, text] : {std::pair{17u, "Picture1.Scale({-10, 2}, {10, -2});"}, {23u, "Picture1.PSet({plotX, Sin(plotX)});"},
                              {28u, "Picture1.Line({-10, 0}, {10, 0});"}, {31u, "Picture1.Print(tick);"},
                              {38u, "Picture1.Print(tick);"}})
        EXPECT_NE(rt::testing::sourceLine("form1.cpp", line).find(text), std::string::npos) << line;

    // A point of the curve, away from the axes and their labels.
    const QSize d = picture.canvas().deviceSize();
    const double x = 5, y = std::sin(5.0);
    const int column = int((x + 10) / 20 * d.width()), row = int((2 - y) / 4 * d.height());
    std::set<unsigned> lines;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            lines.insert(rt::detail::callSite(picture.canvas().drawnBy().at(column + dx, row + dy)).line);
    EXPECT_TRUE(lines.count(23u)) << "the curve's PSet drew around (5, sin 5)";
    lines.erase(0u);
    lines.erase(23u);
    EXPECT_TRUE(lines.empty()) << "and no other line";
}
