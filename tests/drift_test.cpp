// drift in process: its form, the 21 rings of a run and their colours, each
// ring on the screen before its pause starts, and the counters after real,
// whole runs (2 100 000 000 counts each, a few seconds).
#include "callsites.h"
#include "fixture.h"
#include "form1.h"
#include "formwindow.h"
#include "pixels.h"
#include "shownform.h"

#include <QEvent>
#include <QPushButton>
#include <cmath>

using rt::GraphicsCall;
using Kind = GraphicsCall::Kind;

namespace {

// What the picture shows at each paint during a run: where its white
// pixels are and what the form's counters hold at that moment.
struct Frame {
    int16_t circleX;
    int32_t delayCount;
    int white = 0;
    QRect whiteBounds;
};

class FrameRecorder : public PaintWatcher {
public:
    FrameRecorder(Form1& form, rt::PictureBox& picture) : PaintWatcher(picture), form_(form) {}
    std::vector<Frame> frames;

protected:
    void onPaint(const QImage& img) override
    {
        const rt::testing::Ink white = rt::testing::inkOf(img, rt::testing::rgb(rt::White));
        frames.push_back({form_.circleX, form_.delayCount, white.count, white.bounds});
    }

private:
    Form1& form_;
};

void expectTwentyOneRings(const std::vector<GraphicsCall>& calls)
{
    ASSERT_EQ(calls.size(), 1u + 42u);
    EXPECT_EQ(calls[0].kind, Kind::Scale);
    EXPECT_EQ(calls[0].a.x, -10);
    EXPECT_EQ(calls[0].a.y, 10);
    EXPECT_EQ(calls[0].b.x, 10);
    EXPECT_EQ(calls[0].b.y, -10);
    for (int k = 0; k < 21; ++k) {
        for (int half = 0; half < 2; ++half) {
            const GraphicsCall& c = calls[1 + 2 * k + half];
            SCOPED_TRACE("ring " + std::to_string(k) + (half ? " black" : " white"));
            EXPECT_EQ(c.kind, Kind::Circle);
            EXPECT_EQ(c.a.x, k - 10);
            EXPECT_EQ(c.a.y, 0);
            EXPECT_EQ(c.radius, 1);
            EXPECT_EQ(c.color, half ? rt::Black : rt::White);
        }
    }
}

} // namespace

using DriftTest = ProgramTest;

// Centred by the desktop.
INSTANTIATE_TEST_SUITE_P(Drift, ShownForms, ::testing::Values(ShownForm{
    "Form1", &defaultForm<Form1>, "Form1", QSize(624, 447), std::nullopt,
    {{"Picture1", QRect(64, 24, 465, 217)}}, {"Picture1", "Пуск", "Выход"}}), rowName);

TEST_F(DriftTest, FormAndPictureStartWithTheirColoursAndTheCountersAtZero)
{
    Form1& f = rt::form<Form1>();
    f.Show();
    EXPECT_EQ(f.BackColor(), rt::DesktopColor::ToolTip);
    EXPECT_EQ(f.ForeColor(), rt::DesktopColor::ToolTip);
    EXPECT_EQ(f.FillColor(), rt::White);
    rt::PictureBox& picture = f.picture("Picture1");
    EXPECT_EQ(picture.BackColor(), rt::DesktopColor::WindowText);
    EXPECT_EQ(picture.FillStyle(), rt::FillStyle::Transparent);
    EXPECT_EQ(f.circleX, 0);
    EXPECT_EQ(f.delayCount, 0);
}

// Two whole runs: the second repeats the first exactly.
TEST_F(DriftTest, EachRunShowsTwentyOneRingsEachBeforeItsPauseAndLeavesTheCounters)
{
    Form1& f = rt::form<Form1>();
    showExposed(f);
    rt::PictureBox& picture = f.picture("Picture1");
    const QSize size = rt::testing::picture(picture).size();
    const QRgb background = picture.canvas().resolve(picture.BackColor());
    FrameRecorder recorder(f, picture);

    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        rt::testing::forgetCalls(picture);
        recorder.frames.clear();
        f.button("Command1").click();
        expectTwentyOneRings(rt::testing::calls(picture));
        EXPECT_EQ(f.circleX, 11);
        EXPECT_EQ(f.delayCount, 100000001);

        // Every ring reached the screen when it was drawn: white before its
        // pause began, black after the pause ended, one ring at a time.
        ASSERT_EQ(recorder.frames.size(), 42u);
        const double unit = size.width() / 20.0; // pixels per x unit
        for (int k = 0; k < 21; ++k) {
            SCOPED_TRACE("ring " + std::to_string(k));
            const Frame& white = recorder.frames[2 * k];
            const Frame& black = recorder.frames[2 * k + 1];
            EXPECT_EQ(white.circleX, k - 10);
            EXPECT_EQ(white.delayCount, run == 1 && k == 0 ? 0 : 100000001); // the pause not begun
            ASSERT_GT(white.white, 0);
            // Centred on x = k − 10, y = 0, radius one x unit, cut by the edges.
            const double centreX = std::floor(k * unit) + 0.5, centreY = std::floor(size.height() / 2.0) + 0.5;
            const QRect& b = white.whiteBounds;
            EXPECT_NEAR(b.top(), centreY - unit, 1.5);
            EXPECT_NEAR(b.bottom() + 1, centreY + unit, 1.5);
            EXPECT_NEAR(b.left(), std::max(0.0, centreX - unit), 1.5);
            EXPECT_NEAR(b.right() + 1, std::min(double(size.width()), centreX + unit), 1.5);
            EXPECT_LT(white.white, 8 * unit); // an outline, not a disk
            EXPECT_EQ(black.circleX, k - 10);
            EXPECT_EQ(black.delayCount, 100000001); // the pause is over
            EXPECT_EQ(black.white, 0);              // covered exactly
        }
        // Nothing is left: the picture is its background again.
        const QImage& img = rt::testing::picture(picture);
        EXPECT_EQ(rt::testing::countPixels(img, background), img.width() * img.height());
    }
    EXPECT_TRUE(rt::testing::calls(f).empty()); // nothing is drawn on the form itself
}

TEST_F(DriftTest, ExitEndsTheProgram)
{
    Form1& f = rt::form<Form1>();
    f.Show();
    rt::FormWindow& window = f.window();
    f.button("Command2").click();
    EXPECT_TRUE(rt::programEnded());
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(rt::isLoaded<Form1>());
}

// ---- The lines behind the figures ------------------------------------------

TEST_F(DriftTest, EveryCallNamesTheLineOfForm1ThatMadeIt)
{
    using rt::testing::SiteRun;
    Form1& f = rt::form<Form1>();
    showExposed(f);
    rt::PictureBox& picture = f.picture("Picture1");
    f.button("Command1").click();
    auto at = [](unsigned line) { return SiteRun{{"form1.cpp", line}, 1}; };
    EXPECT_EQ(rt::testing::runsOf(rt::testing::sitesOf(picture)),
              rt::testing::joined({{at(20)}, rt::testing::repeated({at(22), at(27)}, 21)}));
    EXPECT_NE(rt::testing::sourceLine("form1.cpp", 22).find("Picture1.Circle({circleX, 0}, 1, White);"), std::string::npos);
    EXPECT_NE(rt::testing::sourceLine("form1.cpp", 27).find("Picture1.Circle({circleX, 0}, 1, Black);"), std::string::npos);
}
