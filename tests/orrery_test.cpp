// orrery in process: its form and slider, the speed that only "Скорость
// вращения" takes, and whole runs of "Пуск": 36000 steps of orbit, Sun,
// Earth and eraser, each figure on the screen as it is drawn, the black
// inside of the ring in the very first step only, and where the Earth
// starts and ends.
#include "callsites.h"
#include "fixture.h"
#include "picture/picturetools.h"
#include "formwindow.h"
#include "frm1.h"
#include "pixels.h"
#include "shownform.h"

#include <QDir>
#include <QEvent>
#include <QSlider>
#include <QTemporaryDir>
#include <cmath>
#include <string>

using rt::GraphicsCall;
using Kind = GraphicsCall::Kind;

namespace {

// The device pixel of user point (x, y) on picAnim, whose scale is
// (-10, 10)-(10, -10).
QPoint pixelOf(const rt::PictureBox& p, double x, double y)
{
    const QSize s = rt::testing::picture(p).size();
    return QPoint(int(std::floor((x + 10) / 20 * s.width())), int(std::floor((10 - y) / 20 * s.height())));
}

// The Earth's centre at step i, as the handler computes it.
rt::Point earthAt(int i)
{
    const double a = i * (6.28 / 360);
    return {8 * std::sin(a), 8 * std::cos(a)};
}

// What the picture shows at each paint during a run, which the run time
// makes for every figure that changes pixels: the colour inside the ring
// between Sun and ring, at the Sun, and how many cyan pixels lie around the
// place of the Earth of the step that paint belongs to (four paints a step).
struct Frame {
    QRgb insideRing, sun;
    int cyan;
};

class FrameRecorder : public PaintWatcher {
public:
    explicit FrameRecorder(rt::PictureBox& picture)
        : PaintWatcher(picture), picture_(picture), inside_(pixelOf(picture, -5, -2)), sun_(pixelOf(picture, 0, 0))
    {
    }
    std::vector<Frame> frames;

protected:
    void onPaint(const QImage& img) override
    {
        const rt::Point e = earthAt(int(frames.size() / 4) + 1);
        const QRect around(pixelOf(picture_, e.x - 1.3, e.y + 1.3), pixelOf(picture_, e.x + 1.3, e.y - 1.3));
        frames.push_back({img.pixel(inside_) | 0xFF000000u, img.pixel(sun_) | 0xFF000000u,
                          rt::testing::countPixels(img, rt::testing::rgb(rt::Cyan), around)});
    }

private:
    rt::PictureBox& picture_;
    QPoint inside_, sun_;
};

// Chains the hash of the picture at every paint of a run, one a figure.
class PictureChain : public PaintWatcher {
public:
    using PaintWatcher::PaintWatcher;
    uint64_t chain = 0;
    int frames = 0;

    static uint64_t hash(const QImage& img)
    {
        uint64_t lane[4] = {1, 2, 3, 4};
        for (int y = 0; y < img.height(); ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(img.constScanLine(y));
            int x = 0;
            for (; x + 4 <= img.width(); x += 4)
                for (int k = 0; k < 4; ++k)
                    lane[k] = (lane[k] ^ row[x + k]) * 0x100000001B3ull;
            for (; x < img.width(); ++x)
                lane[0] = (lane[0] ^ row[x]) * 0x100000001B3ull;
        }
        return lane[0] ^ (lane[1] * 3) ^ (lane[2] * 5) ^ (lane[3] * 7);
    }

protected:
    void onPaint(const QImage& img) override
    {
        chain = (chain ^ hash(img)) * 0x9E3779B97F4A7C15ull;
        ++frames;
    }
};

// What the picture of the first run after start-up shows after figure n
// (from 0): its step drawn on a clean picture of the same size, by itself.
// Each step's orbit covers all the steps before left inside the ring and
// redraws the ring, and the eraser leaves the background where the Earth
// was outside it, so that step is all the picture holds.
class Replay {
public:
    // On a form of its own, never shown, its picture as large as `size`.
    explicit Replay(QSize size) : picture_(form_.picture("picAnim")) { picture_.canvas().resize(size); }

    static const char* figureName(int n)
    {
        static const char* const names[] = {"the orbit", "the Sun", "the Earth", "the eraser"};
        return names[n % 4];
    }

    const QImage& after(int n)
    {
        const int step = n / 4 + 1;
        const rt::Point earth = earthAt(step);
        picture_.Cls();
        picture_.Scale({-10, 10}, {10, -10});
        picture_.setFillColor(step == 1 ? rt::Black : rt::Blue);
        picture_.Circle({0, 0}, 8, rt::Yellow);
        if (n % 4 >= 1) {
            picture_.setFillColor(rt::Yellow);
            picture_.Circle({0, 0}, 2, rt::Yellow);
        }
        if (n % 4 >= 2) {
            picture_.setFillColor(rt::Cyan);
            picture_.Circle(earth, 1, rt::Cyan);
        }
        if (n % 4 >= 3) {
            picture_.setFillColor(rt::Blue);
            picture_.Circle(earth, 1, rt::Blue);
        }
        return rt::testing::picture(picture_);
    }

private:
    frm1 form_;
    rt::PictureBox& picture_;
};

// The first figure of a run whose picture is not the replay's, kept with
// both pictures.
class FirstDifference : public PaintWatcher {
public:
    explicit FirstDifference(rt::PictureBox& picture) : PaintWatcher(picture), replay_(picture.canvas().size()) {}
    int figure = -1; // none
    QImage expected, got;

protected:
    void onPaint(const QImage& img) override
    {
        if (figure < 0 && img != replay_.after(frames_)) {
            figure = frames_;
            expected = replay_.after(frames_).copy();
            got = img.copy();
        }
        ++frames_;
    }

private:
    Replay replay_;
    int frames_ = 0;
};

// Runs orrery afresh, finds the first figure that differs from the replay
// and writes both pictures to a folder of the test's temporary dir: what
// the failure says.
std::string explainDifference()
{
    rt::testing::reset();
    frm1& f = rt::form<frm1>();
    showExposed(f);
    FirstDifference watch(f.picture("picAnim"));
    f.button("cmdStart").click();
    if (watch.figure < 0)
        return "every figure is as its step drawn alone draws it: the figures themselves are drawn otherwise now";
    QTemporaryDir dir(QDir(QString::fromStdString(::testing::TempDir())).filePath("orrery-XXXXXX"));
    dir.setAutoRemove(false);
    const QString expected = dir.filePath("expected.png"), got = dir.filePath("got.png");
    const bool saved = dir.isValid() && watch.expected.save(expected, "PNG") && watch.got.save(got, "PNG");
    std::string why = "figure " + std::to_string(watch.figure) + " (step " + std::to_string(watch.figure / 4 + 1)
                      + ", " + Replay::figureName(watch.figure) + ") is the first that differs";
    if (saved)
        why += "; the pictures are " + expected.toStdString() + " and " + got.toStdString();
    else
        why += "; its pictures could not be written under " + ::testing::TempDir();
    return why;
}

} // namespace

using OrreryTest = ProgramTest;

// At its stored position.
INSTANTIATE_TEST_SUITE_P(Orrery, ShownForms, ::testing::Values(ShownForm{
    "frm1", &defaultForm<frm1>, "Анимация", QSize(392, 317), QPoint(280, 182),
    {{"picAnim", QRect(32, 8, 193, 185)}}, {"picAnim", "Пуск", "Скорость вращения", "sld1"}}), rowName);

TEST_F(OrreryTest, FormPictureAndSliderStartWithTheirColoursAndSettings)
{
    frm1& f = rt::form<frm1>();
    showExposed(f);
    EXPECT_EQ(f.BackColor(), rt::Color{0xC0C0FF});
    rt::PictureBox& picture = f.picture("picAnim");
    EXPECT_EQ(picture.BackColor(), rt::Blue);
    EXPECT_EQ(picture.FillStyle(), rt::FillStyle::Solid);
    EXPECT_EQ(picture.FillColor(), rt::Black);

    rt::Slider& slider = f.slider("sld1");
    auto* q = static_cast<QSlider*>(slider.widget());
    EXPECT_EQ(q->orientation(), Qt::Horizontal);
    EXPECT_EQ(slider.Min(), 0);
    EXPECT_EQ(slider.Max(), 10);
    EXPECT_EQ(slider.SmallChange(), 1);
    EXPECT_EQ(slider.LargeChange(), 5);
    EXPECT_EQ(slider.Value(), 0);
    EXPECT_NE(q->tickPosition(), QSlider::NoTicks);
    EXPECT_EQ(f.speed, 0);
}

TEST_F(OrreryTest, TheSliderMovesByItsStepsWithinItsRange)
{
    frm1& f = rt::form<frm1>();
    showExposed(f);
    auto* q = static_cast<QSlider*>(f.slider("sld1").widget());
    struct Case {
        QAbstractSlider::SliderAction action;
        int from, to;
    };
    for (const Case& c : std::vector<Case>{{QAbstractSlider::SliderSingleStepAdd, 0, 1},
                                           {QAbstractSlider::SliderPageStepAdd, 0, 5},
                                           {QAbstractSlider::SliderPageStepAdd, 8, 10},
                                           {QAbstractSlider::SliderSingleStepAdd, 10, 10},
                                           {QAbstractSlider::SliderSingleStepSub, 0, 0},
                                           {QAbstractSlider::SliderPageStepSub, 7, 2}}) {
        q->setValue(c.from);
        q->triggerAction(c.action);
        EXPECT_EQ(f.slider("sld1").Value(), c.to) << "from " << c.from << ", action " << c.action;
    }
}

TEST_F(OrreryTest, OnlyTheSpeedButtonTakesTheSlidersPosition)
{
    frm1& f = rt::form<frm1>();
    showExposed(f);
    rt::Slider& slider = f.slider("sld1");
    for (int position : {3, 10, 0, 7}) {
        SCOPED_TRACE(position);
        const uint8_t before = f.speed;
        slider.setValue(position);
        EXPECT_EQ(f.speed, before); // moving the slider alone changes nothing
        f.button("cmdSld").click();
        EXPECT_EQ(f.speed, position);
        EXPECT_TRUE(rt::testing::calls(f.picture("picAnim")).empty()); // and draws nothing
    }
    EXPECT_TRUE(desktop.errors.empty());
}

// A whole run at speed 0, then a second one: the figures and their order,
// exactly 36000 steps, each figure on the screen when it is drawn.
TEST_F(OrreryTest, EachRunIs36000StepsOfOrbitSunEarthAndEraser)
{
    frm1& f = rt::form<frm1>();
    showExposed(f);
    rt::PictureBox& picture = f.picture("picAnim");
    f.slider("sld1").setValue(4); // moved, but not taken: the runs wait 0
    FrameRecorder recorder(picture);

    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        rt::testing::forgetCalls(picture);
        recorder.frames.clear();
        f.button("cmdStart").click();
        EXPECT_EQ(f.speed, 0);

        const std::vector<GraphicsCall>& calls = rt::testing::calls(picture);
        ASSERT_EQ(calls.size(), 1u + 4u * 36000u);
        EXPECT_EQ(calls[0].kind, Kind::Scale);
        EXPECT_EQ(calls[0].a.x, -10);
        EXPECT_EQ(calls[0].a.y, 10);
        EXPECT_EQ(calls[0].b.x, 10);
        EXPECT_EQ(calls[0].b.y, -10);
        int wrong = 0;
        for (int i = 1; i <= 36000; ++i) {
            const GraphicsCall* step = &calls[1 + 4 * (i - 1)];
            const rt::Point earth = earthAt(i);
            const bool ok = step[0].kind == Kind::Circle && step[0].a.x == 0 && step[0].a.y == 0
                            && step[0].radius == 8 && step[0].color == rt::Yellow  // orbit
                            && step[1].a.x == 0 && step[1].a.y == 0 && step[1].radius == 2
                            && step[1].color == rt::Yellow                          // Sun
                            && step[2].a.x == earth.x && step[2].a.y == earth.y && step[2].radius == 1
                            && step[2].color == rt::Cyan                            // Earth
                            && step[3].a.x == earth.x && step[3].a.y == earth.y && step[3].radius == 1
                            && step[3].color == rt::Blue;                           // eraser
            if (!ok && ++wrong <= 3)
                ADD_FAILURE() << "step " << i << " is not orbit, Sun, Earth, eraser";
        }
        EXPECT_EQ(wrong, 0);
        // The first Earth just right of the top; the last 18.25° short of it.
        EXPECT_NEAR(calls[3].a.x, 0.1395, 5e-4);
        EXPECT_NEAR(calls[3].a.y, 7.9988, 5e-4);
        EXPECT_NEAR(calls.back().a.x, -2.505, 5e-4);
        EXPECT_NEAR(calls.back().a.y, 7.598, 5e-4);
        EXPECT_EQ(picture.FillColor(), rt::Blue);

        // Each of the four figures of every step reached the screen as it
        // was drawn, and the Earth was on it until the eraser came.
        ASSERT_EQ(recorder.frames.size(), 4u * 36000u);
        int earthMissing = 0;
        for (size_t n = 0; n < recorder.frames.size(); n += 4)
            earthMissing += recorder.frames[n + 1].cyan != 0 || recorder.frames[n + 2].cyan < 200
                            || recorder.frames[n + 3].cyan != 0;
        EXPECT_EQ(earthMissing, 0);
        // The inside of the ring is black through the first step of the
        // program only, blue from the second step's orbit on.
        const QRgb black = rt::testing::rgb(rt::Black), blue = rt::testing::rgb(rt::Blue);
        for (size_t n = 0; n < 8; ++n)
            EXPECT_EQ(recorder.frames[n].insideRing, run == 1 && n < 4 ? black : blue) << "frame " << n;
        int blackLater = 0;
        for (size_t n = 4; n < recorder.frames.size(); ++n)
            blackLater += recorder.frames[n].insideRing == black;
        EXPECT_EQ(blackLater, 0);
        EXPECT_EQ(recorder.frames[0].sun, run == 1 ? black : blue); // the orbit's fill covers the Sun ...
        EXPECT_EQ(recorder.frames[1].sun, rt::testing::rgb(rt::Yellow)); // ... until it is drawn again
    }

    // Afterwards: no Earth, the Sun, and a gap in the ring where the last
    // Earth was, 18° left of the top; the ring is whole elsewhere.
    EXPECT_EQ(rt::testing::countPixels(rt::testing::picture(picture), rt::testing::rgb(rt::Cyan)), 0);
    const QRgb yellow = rt::testing::rgb(rt::Yellow);
    EXPECT_EQ(rt::testing::pixel(picture, pixelOf(picture, 0, 0).x(), pixelOf(picture, 0, 0).y()), yellow);
    auto ringAt = [&](double degreesFromTop) {
        // The ring's pixels along the ray at this angle, clockwise from the top.
        const double a = degreesFromTop * M_PI / 180;
        for (double r = 7.6; r <= 8.4; r += 0.02) {
            const QPoint p = pixelOf(picture, r * std::sin(a), r * std::cos(a));
            if (rt::testing::pixel(picture, p.x(), p.y()) == yellow)
                return true;
        }
        return false;
    };
    EXPECT_FALSE(ringAt(-18.25));
    for (double d : {0.0, 45.0, 90.0, 180.0, 270.0, -45.0})
        EXPECT_TRUE(ringAt(d)) << d << "°";
}

// Pixel for pixel what the run time drew before it remembered figures and
// skipped what did not change: the picture after every one of the 144000
// figures of the first run after start-up, and the last picture, hashed.
// When they differ, the failure names the first figure whose picture is not
// its step's, with both pictures.
TEST_F(OrreryTest, AWholeRunDrawsEveryFigureAsBefore)
{
    frm1& f = rt::form<frm1>();
    showExposed(f);
    rt::PictureBox& picture = f.picture("picAnim");
    ASSERT_EQ(rt::testing::picture(picture).size(), QSize(189, 181));
    PictureChain chain(picture);
    f.button("cmdStart").click();
    EXPECT_EQ(chain.frames, 4 * 36000);
    const uint64_t last = PictureChain::hash(rt::testing::picture(picture));
    EXPECT_EQ(last, 0xe1c04054d490e20bull);
    EXPECT_EQ(chain.chain, 0xebb7c21d0442e3d1ull) << explainDifference();
}

// ---- The lines behind the figures ------------------------------------------

TEST_F(OrreryTest, EveryCallNamesTheLineOfFrm1ThatMadeIt)
{
    using rt::testing::SiteRun;
    frm1& f = rt::form<frm1>();
    showExposed(f);
    rt::PictureBox& picture = f.picture("picAnim");
    rt::SurfaceTools::of(picture.canvas())->readout().show(rt::Shown::On); // F3: the pixels' lines are kept
    f.button("cmdStart").click();
    auto at = [](unsigned line) { return SiteRun{{"frm1.cpp", line}, 1}; };
    EXPECT_EQ(rt::testing::runsOf(rt::testing::sitesOf(picture)),
              rt::testing::joined({{at(31)}, rt::testing::repeated({at(34), at(36), at(39), at(47)}, 36000)}));
    for (auto [line, text] : {std::pair{34u, "picAnim.Circle({0, 0}, 8, Yellow);"}, {36u, "picAnim.Circle({0, 0}, 2, Yellow);"},
                              {39u, "picAnim.Circle({8 * Sin(a), 8 * Cos(a)}, 1, Cyan);"},
                              {47u, "picAnim.Circle({8 * Sin(a), 8 * Cos(a)}, 1, Blue);"}})
        EXPECT_NE(rt::testing::sourceLine("frm1.cpp", line).find(text), std::string::npos) << line;

    // The Earth's last place was painted over last by the eraser; the Sun
    // by its own line.
    const QSize d = picture.canvas().deviceSize();
    const double a = 36000 * (6.28 / 360);
    auto device = [&](double x, double y) { return QPoint(int((x + 10) / 20 * d.width()), int((10 - y) / 20 * d.height())); };
    const rt::PixelRecord& record = picture.canvas().drawnBy();
    const QPoint earth = device(8 * std::sin(a), 8 * std::cos(a)), sun = device(0, 0);
    EXPECT_EQ(rt::detail::callSite(record.at(earth.x(), earth.y())).line, 47u);
    EXPECT_EQ(rt::detail::callSite(record.at(sun.x(), sun.y())).line, 36u);
}
