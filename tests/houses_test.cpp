// Домики in process: the graphics calls of every button, the house
// procedure, and the life of the three forms.
#include "callsites.h"
#include "fixture.h"
#include "form1.h"
#include "form2.h"
#include "form3.h"
#include "formwindow.h"
#include "lesson/listing.h"
#include "lesson/stepping.h"
#include "picture/picturetools.h"
#include "picture/readout.h"
#include "module1.h"
#include "pixels.h"
#include "shownform.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTabWidget>
#include <QPlainTextEdit>
#include <QTimer>
#include <cmath>

using rt::GraphicsCall;
using rt::LineShape;
using Kind = GraphicsCall::Kind;

namespace {

struct Seg {
    float x1, y1, x2, y2;
    LineShape shape = LineShape::Segment;
};

std::vector<Seg> lines(const rt::Surface& s)
{
    std::vector<Seg> out;
    for (const GraphicsCall& c : rt::testing::calls(s))
        if (c.kind == Kind::Line)
            out.push_back({c.a.x, c.a.y, c.b.x, c.b.y, c.shape});
    return out;
}

void expectLines(const std::vector<Seg>& got, const std::vector<Seg>& want)
{
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE("line " + std::to_string(i + 1));
        EXPECT_EQ(got[i].x1, want[i].x1);
        EXPECT_EQ(got[i].y1, want[i].y1);
        EXPECT_EQ(got[i].x2, want[i].x2);
        EXPECT_EQ(got[i].y2, want[i].y2);
        EXPECT_EQ(got[i].shape, want[i].shape);
    }
}

void expectHouseScale(const rt::Surface& s)
{
    ASSERT_FALSE(rt::testing::calls(s).empty());
    const GraphicsCall& c = rt::testing::calls(s).front();
    EXPECT_EQ(c.kind, Kind::Scale);
    EXPECT_EQ(c.a.x, 0);
    EXPECT_EQ(c.a.y, 170);
    EXPECT_EQ(c.b.x, 350);
    EXPECT_EQ(c.b.y, 0);
}

// The four lines of one house, as the house procedure draws them.
std::vector<Seg> house(float x1, float x2, float y1, float y2, float ridgeX, float ridgeY)
{
    return {{x1, y1, x2, y2, LineShape::Box}, {x1, y1, x2, y1}, {x1, y1, ridgeX, ridgeY}, {ridgeX, ridgeY, x2, y1}};
}

std::vector<Seg> concat(std::vector<std::vector<Seg>> parts)
{
    std::vector<Seg> out;
    for (auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

bool isEmpty(const rt::Surface& s)
{
    return rt::testing::allPixels(rt::testing::picture(s), s.canvas().resolve(s.BackColor()));
}

const std::vector<Seg> wall = {{20, 100, 220, 20, LineShape::Box}};
const std::vector<Seg> roof = {{20, 100, 220, 100}, {20, 100, 120, 150}, {120, 150, 220, 100}};

} // namespace

using HousesTest = ProgramTest;

// All three centred by the desktop. On Form3 the form's right edge cuts the
// last pixel column of "Домики" off, as its layout places it.
INSTANTIATE_TEST_SUITE_P(Houses, ShownForms, ::testing::Values(
    ShownForm{"Form1", &defaultForm<Form1>, "Form1", QSize(609, 387), std::nullopt, {},
              {"Стена", "Крыша", "Показать вторую форму", "Показать третью форму", "Выход"}},
    ShownForm{"Form2", &defaultForm<Form2>, "Form2", QSize(604, 412), std::nullopt, {},
              {"Домики", "Назад"}},
    ShownForm{"Form3", &defaultForm<Form3>, "Form3", QSize(592, 403), std::nullopt, {},
              {"Домики", "Назад", "Выход"}, {"Command1"}}), rowName);

TEST_F(HousesTest, WallAndRoofSetTheirScaleAndDrawTheirLines)
{
    Form1& f = rt::form<Form1>();
    f.Show();
    f.button("Command1").click();
    expectHouseScale(f);
    expectLines(lines(f), wall);
    EXPECT_EQ(rt::testing::calls(f).back().color, f.ForeColor());

    rt::testing::forgetCalls(f);
    f.button("Command2").click();
    expectHouseScale(f);
    expectLines(lines(f), roof);
}

TEST_F(HousesTest, WallLandsOnThePixelsItsScaleGives)
{
    Form1& f = rt::form<Form1>();
    f.Show();
    f.button("Command1").click();
    // The client area is 9135 × 5805 twips = 609 × 387 pixels.
    ASSERT_EQ(rt::testing::picture(f).size(), QSize(609, 387));
    const QRgb ink = f.canvas().resolve(f.ForeColor());
    const int left = int(20 / 350.0 * 609), right = int(220 / 350.0 * 609);
    const int top = int(70 / 170.0 * 387), bottom = int(150 / 170.0 * 387);
    for (auto [x, y] : {std::pair{left, top}, {right, top}, {left, bottom}, {right, bottom},
                        {(left + right) / 2, top}, {left, (top + bottom) / 2}})
        EXPECT_EQ(rt::testing::pixel(f, x, y), ink) << x << "," << y;
    EXPECT_NE(rt::testing::pixel(f, (left + right) / 2, (top + bottom) / 2), ink); // inside stays empty
    EXPECT_NE(rt::testing::pixel(f, left - 1, top), ink);
    // The buttons' column starts at 6600 twips = 440 px: no line reaches it.
    for (int y = 0; y < 387; ++y)
        EXPECT_NE(rt::testing::pixel(f, 440, y), ink);
}

TEST_F(HousesTest, SecondClickChangesNoPixel)
{
    Form1& f = rt::form<Form1>();
    f.Show();
    f.button("Command2").click();
    f.button("Command1").click();
    const QImage before = rt::testing::picture(f).copy();
    f.button("Command1").click();
    f.button("Command2").click();
    EXPECT_EQ(rt::testing::picture(f), before);
}

TEST_F(HousesTest, HouseFormsDrawTheirRowsOfHouses)
{
    Form1& main = rt::form<Form1>();
    main.Show();
    main.button("Command3").click();
    main.button("Command4").click();
    ASSERT_TRUE(rt::isLoaded<Form2>());
    ASSERT_TRUE(rt::isLoaded<Form3>());
    Form2& f2 = rt::form<Form2>();
    Form3& f3 = rt::form<Form3>();

    f2.button("Command1").click();
    expectHouseScale(f2);
    expectLines(lines(f2), concat({house(10, 50, 50, 10, 30, 75), house(60, 150, 100, 40, 105, 150),
                                   house(160, 320, 110, 50, 240, 165)}));
    f3.button("Command1").click();
    expectHouseScale(f3);
    expectLines(lines(f3), concat({house(10, 50, 50, 10, 30, 75), house(60, 150, 100, 40, 105, 150),
                                   house(160, 320, 100, 50, 240, 150)}));
    EXPECT_TRUE(lines(main).empty()); // Домик2 lives on Form1 but draws on Form2
}

TEST_F(HousesTest, HouseProcedureDrawsWhatWallAndRoofDraw)
{
    rt::form<Form1>().Домик2(int16_t(20), int16_t(220), int16_t(100), 20);
    expectLines(lines(rt::form<Form2>()), concat({wall, roof}));
    Домик(int16_t(20), int16_t(220), int16_t(100), 20);
    expectLines(lines(rt::form<Form3>()), concat({wall, roof}));
}

TEST_F(HousesTest, HouseProcedureLeavesItsArgumentsAlone)
{
    Variant x1 = int16_t(10), x2 = int16_t(50), y1 = int16_t(50);
    Домик(x1, x2, y1, 10);
    EXPECT_EQ(x1, Variant(int16_t(10)));
    EXPECT_EQ(x2, Variant(int16_t(50)));
    EXPECT_EQ(y1, Variant(int16_t(50)));
}

TEST_F(HousesTest, BackHidesTheFormEmptyAndShowingItAgainGivesTheSameForm)
{
    Form1& main = rt::form<Form1>();
    main.Show();
    main.button("Command3").click();
    Form2* first = &rt::form<Form2>();
    first->button("Command1").click();
    EXPECT_FALSE(isEmpty(*first));

    first->button("Command2").click(); // "Назад"
    EXPECT_FALSE(first->isVisible());
    EXPECT_TRUE(main.isVisible());
    EXPECT_TRUE(rt::isLoaded<Form2>());

    main.button("Command3").click();
    EXPECT_EQ(&rt::form<Form2>(), first);
    EXPECT_TRUE(first->isVisible());
    EXPECT_TRUE(isEmpty(*first));
}

TEST_F(HousesTest, ClosingAHouseFormUnloadsItAndTheNextShowIsANewEmptyForm)
{
    Form1& main = rt::form<Form1>();
    main.Show();
    main.button("Command4").click();
    rt::form<Form3>().button("Command1").click();

    rt::form<Form3>().window().close(); // the user closes its window
    EXPECT_FALSE(rt::isLoaded<Form3>());
    EXPECT_FALSE(rt::programEnded()); // Form1 is still open
    rt::testing::settle();

    main.button("Command4").click();
    Form3& again = rt::form<Form3>();
    EXPECT_TRUE(again.isVisible());
    EXPECT_TRUE(rt::testing::calls(again).empty());
    EXPECT_TRUE(isEmpty(again));
}

TEST_F(HousesTest, ExitEndsTheProgramWithEveryForm)
{
    for (const char* exitFrom : {"Form1", "Form3"}) {
        SCOPED_TRACE(exitFrom);
        rt::testing::reset();
        Form1& main = rt::form<Form1>();
        main.Show();
        main.button("Command3").click();
        main.button("Command4").click();
        rt::form<Form2>().button("Command2").click(); // Form2 hidden, still loaded
        rt::FormWindow* windows[] = {&main.window(), &rt::form<Form2>().window(), &rt::form<Form3>().window()};
        if (std::string(exitFrom) == "Form1")
            main.button("Command5").click();
        else
            rt::form<Form3>().button("Command3").click();
        EXPECT_TRUE(rt::programEnded());
        for (rt::FormWindow* w : windows)
            EXPECT_FALSE(w->isVisible());
        EXPECT_FALSE(rt::isLoaded<Form1>());
        EXPECT_FALSE(rt::isLoaded<Form2>());
        rt::testing::settle();
    }
}

TEST_F(HousesTest, ClosingTheLastVisibleFormEndsTheProgram)
{
    Form1& main = rt::form<Form1>();
    main.Show();
    main.button("Command3").click();
    rt::form<Form2>().window().close();
    EXPECT_FALSE(rt::programEnded());
    main.window().close();
    EXPECT_TRUE(rt::programEnded());
}

// ---- The lines behind the figures ------------------------------------------

TEST_F(HousesTest, EveryCallNamesTheLineOfItsOwnFileThatMadeIt)
{
    using rt::testing::Site;
    using Rows = std::vector<rt::testing::SiteRow>;
    const Rows house2 = {{{"form1.cpp", 46}, "T.Line({X1, Y1}, {X2, Y2}, Box);"},
                         {{"form1.cpp", 47}, "T.Line({X1, Y1}, {X2, Y1});"},
                         {{"form1.cpp", 48}, "T.Line({X1, Y1}, {M, R});"},
                         {{"form1.cpp", 49}, "T.Line({M, R}, {X2, Y1});"}};
    const Rows house3 = {{{"module1.cpp", 13}, "T.Line({X1, Y1}, {X2, Y2}, Box);"},
                         {{"module1.cpp", 14}, "T.Line({X1, Y1}, {X2, Y1});"},
                         {{"module1.cpp", 15}, "T.Line({X1, Y1}, {M, R});"},
                         {{"module1.cpp", 16}, "T.Line({M, R}, {X2, Y1});"}};
    // A house form's Домики: its Scale, then three houses.
    auto houses = [](rt::testing::SiteRow scale, const Rows& house) {
        Rows r = {scale};
        for (int i = 0; i < 3; ++i)
            r.insert(r.end(), house.begin(), house.end());
        return r;
    };
    struct Case {
        const char* button;
        std::function<rt::Form&()> form;
        Rows rows;
    };
    const std::vector<Case> cases = {
        {"Стена", &defaultForm<Form1>,
         {{{"form1.cpp", 22}, "Scale({0, 170}, {350, 0});"}, {{"form1.cpp", 23}, "Line({20, 100}, {220, 20}, Box);"}}},
        {"Крыша", &defaultForm<Form1>,
         {{{"form1.cpp", 29}, "Scale({0, 170}, {350, 0});"},
          {{"form1.cpp", 30}, "Line({20, 100}, {220, 100});"},
          {{"form1.cpp", 31}, "Line({20, 100}, {120, 150});"},
          {{"form1.cpp", 32}, "Line({120, 150}, {220, 100});"}}},
        {"Домики", &defaultForm<Form2>,
         houses({{"form2.cpp", 17}, "Scale({0, 170}, {350, 0});"}, house2)},
        {"Домики", &defaultForm<Form3>,
         houses({{"form3.cpp", 19}, "Scale({0, 170}, {350, 0});"}, house3)},
    };
    for (const Case& c : cases) {
        rt::Form& f = c.form();
        f.Show();
        rt::testing::forgetCalls(f);
        for (const auto& b : f.controls())
            if (auto* button = dynamic_cast<rt::Button*>(b.get()); button && button->caption() == c.button)
                button->click();
        std::vector<Site> want;
        for (const auto& row : c.rows) {
            want.push_back(row.site);
            EXPECT_NE(rt::testing::sourceLine(row.site.file, row.site.line).find(row.text), std::string::npos)
                << row.site << " holds " << row.text;
        }
        EXPECT_EQ(rt::testing::sitesOf(f), want) << c.button << " on " << f.caption();
    }
}

TEST_F(HousesTest, TheListingHoldsEverySourceFileOfTheFolderInItsOrder)
{
    std::vector<std::string> names;
    for (const rt::SourceFile& f : rt::programSources())
        names.emplace_back(f.name);
    EXPECT_EQ(names, (std::vector<std::string>{"form1.cpp", "form1.h", "form2.cpp", "form2.h", "form3.cpp", "form3.h",
                                               "main.cpp", "module1.cpp", "module1.h"}));
    EXPECT_EQ(rt::testing::sourceLine("form2.cpp", 1), "#include \"form2.h\"");
    EXPECT_EQ(rt::testing::sourceLine("module1.cpp", 7), "// The same house as Form1's Домик2, drawn on Form3.");
}

// ---- Pause, step and the listing -------------------------------------------

namespace {

// Keeps the picture after every figure, as a run cut after it would leave it.
struct Snapshots : rt::detail::SteppingWatcher {
    explicit Snapshots(rt::Surface& s) : surface(s) { rt::detail::Stepping::the().watch(this); }
    ~Snapshots() override { rt::detail::Stepping::the().watch(nullptr); }
    void figureDrawn() override { pictures.push_back(rt::testing::picture(surface).copy()); }
    void steppingChanged() override {}
    rt::Surface& surface;
    std::vector<QImage> pictures;
};

// Form2 as it is when shown anew: empty.
Form2& freshForm2()
{
    Form2& f = rt::form<Form2>();
    f.Hide();
    showExposed(f);
    return f;
}

} // namespace

TEST_F(HousesTest, SteppingNFiguresLeavesThePictureOfTheFirstN)
{
    rt::form<Form1>().Show();
    std::vector<QImage> cut;
    {
        Form2& f = freshForm2();
        Snapshots s(f);
        f.button("Command1").click();
        cut = s.pictures;
    }
    ASSERT_EQ(cut.size(), 12u); // three houses of four lines
    rt::detail::Stepping& stepping = rt::detail::Stepping::the();
    for (int n : {0, 1, 5, 11}) {
        SCOPED_TRACE(std::to_string(n) + " steps");
        Form2& f = freshForm2();
        const QImage empty = rt::testing::picture(f).copy();
        stepping.pause(); // F5 before the click: the handler stops at its first figure
        int steps = 0, holds = 0;
        QImage seen;
        QTimer stepper;
        QObject::connect(&stepper, &QTimer::timeout, [&] {
            if (!stepping.holding())
                return;
            ++holds;
            if (steps < n) {
                ++steps;
                stepping.step(); // F10
                return;
            }
            seen = rt::testing::picture(f).copy();
            stepping.goOn(); // F5 again
        });
        stepper.start(0);
        f.button("Command1").click();
        stepper.stop();
        EXPECT_EQ(holds, n + 1) << "held before every figure stepped, and once more";
        EXPECT_EQ(seen, n == 0 ? empty : cut[size_t(n - 1)]);
        EXPECT_EQ(rt::testing::picture(f), cut.back()) << "gone on, the run completes";
        EXPECT_FALSE(stepping.paused());
    }
}

TEST_F(HousesTest, TheListingMarksTheLineAboutToDrawAndTheLineThatDrewLast)
{
    Form1& main = rt::form<Form1>();
    showExposed(main);
    rt::Listing& listing = rt::Listing::show(&main.window());
    EXPECT_EQ(listing.windowTitle(), QString::fromUtf8("Текст программы — ") + QCoreApplication::applicationName());
    ASSERT_EQ(listing.tabs().count(), 9);
    EXPECT_EQ(listing.tabs().tabText(0), "form1.cpp");
    auto* view = qobject_cast<QPlainTextEdit*>(listing.tabs().widget(7));
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->isReadOnly());
    EXPECT_EQ(view->toPlainText().toStdString(), std::string(rt::programSources()[7].text));

    main.button("Command2").click(); // Крыша: its last line stays marked
    rt::testing::settle();
    for (QElapsedTimer t; !t.isValid() || t.elapsed() < 40;) { // the listing shows the last figure a frame later
        if (!t.isValid())
            t.start();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    EXPECT_EQ(listing.shownFile(), "form1.cpp");
    EXPECT_EQ(listing.drawnLine(), 32);
    EXPECT_EQ(listing.drawingLine(), 0);

    Form2& f = freshForm2();
    rt::detail::Stepping& stepping = rt::detail::Stepping::the();
    stepping.pause();
    std::vector<std::pair<int, int>> marks; // (about to draw, drew last) at each hold
    QTimer stepper;
    QObject::connect(&stepper, &QTimer::timeout, [&] {
        if (!stepping.holding())
            return;
        marks.emplace_back(listing.drawingLine(), listing.drawnLine());
        if (marks.size() < 3)
            stepping.step();
        else
            stepping.goOn();
    });
    stepper.start(0);
    f.button("Command1").click();
    stepper.stop();
    EXPECT_EQ(marks, (std::vector<std::pair<int, int>>{{46, 32}, {47, 46}, {48, 47}}));
    EXPECT_EQ(listing.shownFile(), "form1.cpp") << "Домик2 lives in form1.cpp";
}

TEST_F(HousesTest, ASlowSpeedWaitsBeforeEachFigureAndDrawsThemAll)
{
    rt::form<Form1>().Show();
    Form2& f = freshForm2();
    rt::detail::Stepping::the().setSpeed(rt::detail::Speed::Tenth);
    QElapsedTimer clock;
    clock.start();
    Snapshots s(f);
    f.button("Command1").click();
    EXPECT_GE(clock.elapsed(), 11 * 100) << "12 figures, 0.1 s between them";
    EXPECT_EQ(s.pictures.size(), 12u);
}

TEST_F(HousesTest, ThePixelRecordNamesTheLineThatLastChangedEachPixel)
{
    Form1& f = rt::form<Form1>();
    showExposed(f);
    const QRgb ink = f.canvas().resolve(f.ForeColor());
    const QImage& img = rt::testing::picture(f);
    // The first ink pixel down a column.
    auto inkIn = [&](int x, int from, int to) {
        for (int y = from; y <= to; ++y)
            if (img.pixel(x, y) == ink)
                return QPoint(x, y);
        return QPoint(-1, -1);
    };
    f.button("Command1").click(); // Стена, before any record began
    EXPECT_TRUE(f.canvas().drawnBy().empty()) << "nothing is recorded before the readout or the listing is wanted";
    f.Cls();
    rt::SurfaceTools::of(f.canvas())->readout().show(rt::Shown::On); // F3
    f.button("Command1").click();
    const QPoint wallTop = inkIn(200, 150, 170);
    ASSERT_GE(wallTop.y(), 0);
    EXPECT_EQ(rt::drawnByAt(f.canvas(), wallTop), " — строка 23, form1.cpp");
    f.button("Command2").click(); // Крыша: its base lies on the wall's top, in the same colour
    EXPECT_EQ(rt::drawnByAt(f.canvas(), wallTop), " — строка 23, form1.cpp") << "no pixel of it changed";
    const QPoint roof = inkIn(121, 0, 150); // on the left slope, (70, 125) in the form's units
    ASSERT_GE(roof.y(), 0);
    EXPECT_EQ(rt::drawnByAt(f.canvas(), roof), " — строка 31, form1.cpp");
    EXPECT_EQ(rt::drawnByAt(f.canvas(), {300, 300}), "") << "drawn by no line";
    f.Cls();
    EXPECT_EQ(rt::drawnByAt(f.canvas(), roof), "") << "cleared";
    EXPECT_TRUE(f.canvas().drawnBy().empty()) << "and its memory given back";
}

TEST_F(HousesTest, AClickedLineFlashesThePixelsItDrewLastForASecond)
{
    Form1& f = rt::form<Form1>();
    showExposed(f);
    rt::Listing& listing = rt::Listing::show(&f.window()); // the record begins
    f.button("Command1").click(); // Стена
    f.button("Command2").click(); // Крыша
    const rt::PixelRecord& record = f.canvas().drawnBy();
    const rt::SiteIndex slope = rt::detail::sitesAt("form1.cpp", 31).at(0);
    int drawn = 0;
    for (int y = 0; y < record.height(); ++y)
        for (int x = 0; x < record.width(); ++x)
            drawn += record.at(x, y) == slope;
    ASSERT_GT(drawn, 50);
    listing.flash("form1.cpp", 31);
    const QRgb signal = qRgb(0xFF, 0x00, 0x90);
    const QImage shown = f.canvas().grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(rt::testing::countPixels(shown, signal), drawn) << "exactly the slope's pixels flash";
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 1300)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    rt::testing::settle();
    const QImage after = f.canvas().grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(rt::testing::countPixels(after, signal), 0) << "gone after a second";
    listing.flash("form1.cpp", 30); // the roof's base: on the wall's top, it changed no pixel
    const QImage none = f.canvas().grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(rt::testing::countPixels(none, signal), 0);
}
