// easel in process: every command driven by scripted answers, its questions,
// the one graphics call it makes or the error it reports, and what the
// picture shows in either coordinate system.
#include "desktop_locale.h"
#include "callsites.h"
#include "fixture.h"
#include "formwindow.h"
#include "frm1.h"
#include "picture/picturetools.h"
#include "pixels.h"
#include "shownform.h"

#include <QApplication>
#include <QFontMetrics>
#include <QInputDialog>
#include <QLabel>
#include <QTimer>
#include <QWidget>
#include <cmath>
#include <variant>

using rt::Color;
using rt::GraphicsCall;
using rt::LineShape;
using Kind = GraphicsCall::Kind;
using Answers = std::vector<std::optional<std::string>>;

namespace {

constexpr auto Cancel = std::nullopt;

// The questions of each command, in order: the prompts write Х in Cyrillic,
// the titles in Latin.
using Questions = std::vector<std::pair<std::string, std::string>>;
const Questions intensityQuestions = {
    {"Введите интенсивность красного цвета", "Красный цвет"},
    {"Введите интенсивность зеленого цвета", "Зеленый цвет"},
    {"Введите интенсивность синего цвета", "Синий цвет"},
};
const Questions cornerQuestions = {
    {"Введите координату \u04251", "Координата X1"},
    {"Введите координату Y1", "Координата Y1"},
    {"Введите координату \u04252", "Координата X2"},
    {"Введите координату Y2", "Координата Y2"},
};
Questions operator+(Questions a, const Questions& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
const Questions pointQuestions = {{"Введите координату \u0425", "Координата X"}, {"Введите координату Y", "Координата Y"}};
const Questions lineQuestions = cornerQuestions + Questions{{"Введите цвет", "Цвет"}};
const Questions circleQuestions = pointQuestions + Questions{{"Введите величину радиуса", "Радиус"}} + intensityQuestions;
const Questions boxQuestions = cornerQuestions + intensityQuestions;

// What one command is expected to do: draw one figure, or fail.
struct Drawn {
    float ax, ay, bx, by; // the point or centre; the second corner
    uint32_t color;
    float radius;
};
struct Fails {
    int number;
    std::string detailHas = ""; // names the answer that failed first
};
using Outcome = std::variant<Drawn, Fails>;
// A red point, a line or box between two corners, a circle.
Outcome dot(float x, float y) { return Drawn{x, y, 0, 0, 0x0000FF, 0}; }
Outcome segment(float x1, float y1, float x2, float y2, uint32_t color) { return Drawn{x1, y1, x2, y2, color, 0}; }
Outcome ring(float x, float y, float r, uint32_t color) { return Drawn{x, y, 0, 0, color, r}; }

enum class Locale { C, Russian };

struct Case {
    const char* what;
    Answers answers;
    Outcome outcome;
    Locale locale = Locale::C;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }

class EaselTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        f().Show();
    }

    frm1& f() { return rt::form<frm1>(); }
    rt::PictureBox& pic() { return f().picPaint; }

    void press(const std::string& button, const Answers& answers)
    {
        desktop.answer(answers);
        f().button(button).click();
    }
    void scaleTo100() { f().button("cmdScale").click(); }

    std::vector<GraphicsCall> drawings()
    {
        std::vector<GraphicsCall> out;
        for (const GraphicsCall& c : rt::testing::calls(pic()))
            if (c.kind != Kind::Scale)
                out.push_back(c);
        return out;
    }

    // Runs one case of a command's table and checks what it asked, and what it
    // drew or reported.
    void run(const Case& c, const std::string& button, const Questions& questions, Kind kind,
             LineShape shape = LineShape::Segment)
    {
        locale.set(c.locale == Locale::C ? "C" : "ru_RU.UTF-8");
        press(button, c.answers);

        Questions asked;
        for (const auto& q : desktop.questions)
            asked.emplace_back(q.prompt, q.title);
        EXPECT_EQ(asked, questions) << "every question is asked, whatever the answers";
        EXPECT_EQ(desktop.unanswered(), 0u);
        EXPECT_FALSE(rt::programEnded());
        EXPECT_TRUE(f().isVisible());

        const std::vector<GraphicsCall> drawn = drawings();
        if (const Fails* fails = std::get_if<Fails>(&c.outcome)) {
            ASSERT_EQ(desktop.errors.size(), 1u);
            EXPECT_EQ(desktop.errors[0].number(), fails->number) << desktop.errors[0].what();
            EXPECT_NE(desktop.errors[0].detail().find(fails->detailHas), std::string::npos)
                << desktop.errors[0].detail();
            EXPECT_TRUE(drawn.empty()) << "a failing command draws nothing";
            return;
        }
        const Drawn& want = std::get<Drawn>(c.outcome);
        ASSERT_TRUE(desktop.errors.empty()) << desktop.errors[0].what();
        ASSERT_EQ(drawn.size(), 1u);
        const GraphicsCall& got = drawn[0];
        EXPECT_EQ(got.kind, kind);
        EXPECT_EQ(got.a.x, want.ax);
        EXPECT_EQ(got.a.y, want.ay);
        if (kind == Kind::Line) {
            EXPECT_EQ(got.b.x, want.bx);
            EXPECT_EQ(got.b.y, want.by);
            EXPECT_EQ(got.shape, shape);
        }
        if (kind == Kind::Circle)
            EXPECT_EQ(got.radius, want.radius);
        EXPECT_EQ(got.color, Color{want.color}) << std::hex << got.color.value();
    }

    // Ink of a colour in the picture's rectangle [x0, x1) × [y0, y1).
    int count(Color c, int x0 = 0, int y0 = 0, int x1 = 1 << 20, int y1 = 1 << 20)
    {
        return rt::testing::countPixels(rt::testing::picture(pic()), rt::testing::rgb(c),
                                        QRect(QPoint(x0, y0), QPoint(x1 - 1, y1 - 1)));
    }
    QRgb at(int x, int y) { return rt::testing::pixel(pic(), x, y); }
    int side() { return rt::testing::picture(pic()).width(); }

    rt::testing::ScopedDesktopLocale locale{"C"};
};

constexpr uint32_t black = 0x000000, red = 0x0000FF, green = 0x00FF00, blue = 0xFF0000;
constexpr int mismatch = 13, overflow = 6;
const std::string hundredThousandOnes(100000, '1');
const std::string hundredThousandLetters(100000, 'z');

// ---- the tables ---------------------------------------------------------

class PointTable : public EaselTest, public ::testing::WithParamInterface<Case> {};

TEST_P(PointTable, AsksTwiceThenDrawsARedPointOrFails)
{
    run(GetParam(), "cmdPoint", pointQuestions, Kind::PSet);
}

INSTANTIATE_TEST_SUITE_P(Easel, PointTable, ::testing::Values(
    Case{"plain numbers", {"50", "25"}, dot(50, 25)},
    Case{"fractions and blanks", {" 0.5 ", "\t0.25"}, dot(0.5f, 0.25f)},
    Case{"signs and exponents", {"-1.5e1", "+2E-1"}, dot(-15, 0.2f)},
    Case{"Cancel in the first box still asks the second", {Cancel, "5"}, Fails{13}},
    Case{"Cancel in the second box", {"5", Cancel}, Fails{13}},
    Case{"empty text", {"", "5"}, Fails{13}},
    Case{"y is converted before x", {"abc", "1e39"}, Fails{6}},
    Case{"x is converted after y", {"1e39", "abc"}, Fails{13, "abc"}},
    Case{"a decimal comma in the C locale", {"12,5", "7"}, Fails{13, "12,5"}},
    Case{"a decimal comma in the Russian locale", {"12,5", "7,25"}, dot(12.5f, 7.25f), Locale::Russian},
    Case{"a decimal point in the Russian locale too", {"12.5", "7"}, dot(12.5f, 7), Locale::Russian},
    Case{"both separators at once", {"1,2.5", "7"}, Fails{13}, Locale::Russian},
    Case{"beyond the single range", {"1", "-1e39"}, Fails{6}},
    Case{"the largest single", {"3.4028234e38", "-3.4028235e38"}, dot(FLT_MAX, -FLT_MAX)},
    Case{"below the smallest single", {"1e-50", "-1e-50"}, dot(0, 0)},
    Case{"100 000 digits", {hundredThousandOnes, "5"}, Fails{6}},
    Case{"a 100 000-digit zero", {std::string(99999, '0') + "7", "5"}, dot(7, 5)}));

class LineTable : public EaselTest, public ::testing::WithParamInterface<Case> {};

TEST_P(LineTable, AsksFiveTimesThenDrawsAPaletteLineOrFails)
{
    run(GetParam(), "cmdLine", lineQuestions, Kind::Line);
}

INSTANTIATE_TEST_SUITE_P(Easel, LineTable, ::testing::Values(
    Case{"palette 12 is red", {"10", "20", "30", "40", "12"}, segment(10, 20, 30, 40, red)},
    Case{"palette 9 is blue", {"10", "20", "30", "40", "9"}, segment(10, 20, 30, 40, blue)},
    Case{"empty colour is palette 0", {"10", "20", "30", "40", ""}, segment(10, 20, 30, 40, black)},
    Case{"Cancel for the colour is palette 0", {"10", "20", "30", "40", Cancel}, segment(10, 20, 30, 40, black)},
    Case{"letters are palette 0", {"10", "20", "30", "40", "abc"}, segment(10, 20, 30, 40, black)},
    Case{"12abc is palette 12", {"10", "20", "30", "40", "12abc"}, segment(10, 20, 30, 40, red)},
    Case{"12,5 as a colour reads 12", {"10", "20", "30", "40", "12,5"}, segment(10, 20, 30, 40, red), Locale::Russian},
    Case{"12.5 rounds to even 12", {"10", "20", "30", "40", "12.5"}, segment(10, 20, 30, 40, red)},
    Case{"9.5 rounds to even 10", {"10", "20", "30", "40", "9.5"}, segment(10, 20, 30, 40, green)},
    Case{"&H10 is no number: palette 0", {"10", "20", "30", "40", "&H10"}, segment(10, 20, 30, 40, black)},
    Case{"15.5 rounds to 16: outside the palette", {"10", "20", "30", "40", "15.5"}, Fails{5}},
    Case{"-1 is outside the palette", {"10", "20", "30", "40", "-1"}, Fails{5}},
    Case{"32767 still rounds, then fails the palette", {"10", "20", "30", "40", "32767"}, Fails{5}},
    Case{"32767.5 overflows", {"10", "20", "30", "40", "32767.5"}, Fails{6}},
    Case{"-32768.5 is -32768: outside the palette", {"10", "20", "30", "40", "-32768.5"}, Fails{5}},
    Case{"1e39 overflows", {"10", "20", "30", "40", "1e39"}, Fails{6}},
    Case{"the colour fails before a bad coordinate", {"abc", "", Cancel, "x", "16"}, Fails{5}},
    Case{"an overflowing colour before a bad coordinate", {"abc", "", Cancel, "x", "40000"}, Fails{6}},
    Case{"Cancel in the first box still asks the rest", {Cancel, "1", "2", "3", "4"}, Fails{13}},
    Case{"y2 is converted first", {"a1", "b1", "c2", "d2", "1"}, Fails{13, "d2"}},
    Case{"then x2", {"a1", "b1", "c2", "4", "1"}, Fails{13, "c2"}},
    Case{"then y1", {"a1", "b1", "3", "4", "1"}, Fails{13, "b1"}},
    Case{"x1 last", {"a1", "2", "3", "4", "1"}, Fails{13, "a1"}},
    Case{"Russian decimals in every corner", {"1,5", "2,5", "3.5", "4,5", "1"}, segment(1.5f, 2.5f, 3.5f, 4.5f, 0x800000),
         Locale::Russian}));

class CircleTable : public EaselTest, public ::testing::WithParamInterface<Case> {};

TEST_P(CircleTable, AsksSixTimesThenDrawsAMixedCircleOrFails)
{
    run(GetParam(), "cmdCircle", circleQuestions, Kind::Circle);
}

INSTANTIATE_TEST_SUITE_P(Easel, CircleTable, ::testing::Values(
    Case{"pure red", {"50", "40", "10", "255", "0", "0"}, ring(50, 40, 10, red)},
    Case{"0, 0 and 255 is pure blue", {"50", "40", "10", "0", "0", "255"}, ring(50, 40, 10, blue)},
    Case{"Cancel for every intensity is black", {"50", "40", "10", Cancel, Cancel, Cancel}, ring(50, 40, 10, black)},
    Case{"mixed", {"1", "2", "3", "64", "128", "32"}, ring(1, 2, 3, 0x208040)},
    Case{"blue 255.4 is 255", {"1", "2", "3", "0", "0", "255.4"}, ring(1, 2, 3, blue)},
    Case{"blue -0.4 is 0", {"1", "2", "3", "0", "0", "-0.4"}, ring(1, 2, 3, black)},
    Case{"blue 256 fails after its answer", {"1", "2", "3", "0", "0", "256"}, Fails{6}},
    Case{"blue 255.5 rounds to 256", {"1", "2", "3", "0", "0", "255.5"}, Fails{6}},
    Case{"blue -1", {"1", "2", "3", "0", "0", "-1"}, Fails{6}},
    Case{"intensities read their leading number", {"1", "2", "3", "255abc", "12,9", " 1e2x"}, ring(1, 2, 3, 0x640CFF)},
    Case{"red beyond 255 is clamped", {"1", "2", "3", "300", "0", "0"}, ring(1, 2, 3, red)},
    Case{"green below 0 is clamped", {"1", "2", "3", "0", "-5", "0"}, ring(1, 2, 3, black)},
    Case{"red 32767.5 overflows", {"1", "2", "3", "32767.5", "0", "0"}, Fails{6}},
    Case{"green is rounded before red", {"1", "2", "3", "50000", "40000", "0"}, Fails{6, "40000"}},
    Case{"the colour fails before a bad radius", {"x", "y", "r", "40000", "0", "0"}, Fails{6}},
    Case{"the radius is converted first", {"x", "y", "r", "0", "0", "0"}, Fails{13, "«r»"}},
    Case{"then y", {"x", "y", "3", "0", "0", "0"}, Fails{13, "«y»"}},
    Case{"then x", {"x", "2", "3", "0", "0", "0"}, Fails{13, "«x»"}},
    Case{"Cancel for the radius", {"1", "2", Cancel, "0", "0", "0"}, Fails{13}},
    Case{"a radius beyond the single range", {"1", "2", "-1e39", "0", "0", "0"}, Fails{6}},
    Case{"a zero radius", {"1", "2", "0", "0", "0", "0"}, ring(1, 2, 0, black)},
    Case{"a negative radius", {"1", "2", "-10", "0", "0", "0"}, ring(1, 2, -10, black)},
    Case{"a Russian radius", {"1,5", "2", "0,25", "0", "0", "0"}, ring(1.5f, 2, 0.25f, black),
         Locale::Russian}));

// The box and the filled box ask the same, in the same order; they differ in
// the shape they draw.
struct BoxCase {
    const char* button;
    LineShape shape;
    Case c;
};
void PrintTo(const BoxCase& b, std::ostream* os) { *os << b.button << ": " << b.c.what; }

class BoxTable : public EaselTest, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(BoxTable, AsksSevenTimesThenDrawsAMixedBoxOrFails)
{
    run(GetParam().c, GetParam().button, boxQuestions, Kind::Line, GetParam().shape);
}

std::vector<BoxCase> boxCases()
{
    const std::vector<Case> cases = {
        {"blue box", {"20", "20", "80", "80", "0", "0", "255"}, segment(20, 20, 80, 80, blue)},
        {"corners the other way round", {"80", "20", "20", "80", "255", "0", "0"}, segment(80, 20, 20, 80, red)},
        {"Cancel everywhere in the colour", {"1", "2", "3", "4", Cancel, Cancel, Cancel}, segment(1, 2, 3, 4, black)},
        {"blue 255.4", {"1", "2", "3", "4", "0", "0", "255.4"}, segment(1, 2, 3, 4, blue)},
        {"blue 256 fails before any coordinate", {"a", "b", "c", "d", "0", "0", "256"}, Fails{6}},
        {"green before red", {"1", "2", "3", "4", "-50000", "-40000", "0"}, Fails{6, "-40000"}},
        {"blue at its answer, before green and red", {"1", "2", "3", "4", "-50000", "-40000", "256"}, Fails{6, "256"}},
        {"red 1e39", {"1", "2", "3", "4", "1e39", "0", "0"}, Fails{6}},
        {"the colour before the coordinates", {"a", "b", "c", "d", "0", "32768", "0"}, Fails{6}},
        {"y2 first", {"a1", "b1", "c2", "d2", "0", "0", "0"}, Fails{13, "d2"}},
        {"then x2", {"a1", "b1", "c2", "4", "0", "0", "0"}, Fails{13, "c2"}},
        {"then y1", {"a1", "b1", "3", "4", "0", "0", "0"}, Fails{13, "b1"}},
        {"x1 last", {"a1", "2", "3", "4", "0", "0", "0"}, Fails{13, "a1"}},
        {"Cancel in the first box still asks the rest", {Cancel, "2", "3", "4", "0", "0", "0"}, Fails{13}},
        {"Russian decimals", {"1,5", "2.5", "3", "4,75", "0", "255", "0"}, segment(1.5f, 2.5f, 3, 4.75f, green), Locale::Russian},
    };
    std::vector<BoxCase> out;
    for (const Case& c : cases) {
        out.push_back({"cmdLineB", LineShape::Box, c});
        out.push_back({"cmdLineBF", LineShape::BoxFilled, c});
    }
    return out;
}

INSTANTIATE_TEST_SUITE_P(Easel, BoxTable, ::testing::ValuesIn(boxCases()));

// ---- hostile answers ----------------------------------------------------

// Free text from the keyboard, as a coordinate of "Точка" and as the colour
// number of "Линия": a drawing or the exact error, never anything else. The
// rows are what the form itself must cope with: each outcome once, and text
// that its report quotes and its fields keep as typed (very long, control
// characters, a NUL, a direction override, broken UTF-8). How other
// characters read as numbers is in the value tables.
struct Hostile {
    const char* what;
    std::string text;
    std::variant<float, int> asCoordinate; // the x drawn, or an error number
    std::variant<uint32_t, int> asColour;  // the palette colour, or an error number
};
void PrintTo(const Hostile& h, std::ostream* os) { *os << h.what; }

class HostileAnswers : public EaselTest, public ::testing::WithParamInterface<Hostile> {};

TEST_P(HostileAnswers, GiveTheirDrawingOrTheirErrorAndThePictureStays)
{
    const Hostile& h = GetParam();
    scaleTo100();
    press("cmdCircle", {"50", "50", "10", "255", "0", "0"});
    ASSERT_TRUE(desktop.errors.empty());
    const QImage before = rt::testing::picture(pic()).copy();

    rt::testing::forgetCalls(pic());
    press("cmdPoint", {h.text, "5"});
    if (const float* x = std::get_if<float>(&h.asCoordinate)) {
        ASSERT_TRUE(desktop.errors.empty()) << desktop.errors[0].what();
        ASSERT_EQ(drawings().size(), 1u);
        EXPECT_EQ(drawings()[0].a.x, *x);
    } else {
        ASSERT_EQ(desktop.errors.size(), 1u);
        EXPECT_EQ(desktop.errors[0].number(), std::get<int>(h.asCoordinate));
        EXPECT_TRUE(drawings().empty());
        EXPECT_EQ(rt::testing::picture(pic()), before);
        EXPECT_LE(desktop.errors[0].detail().size(), 200u) << "the report quotes a bounded part of the text";
    }
    EXPECT_EQ(f().x1, Variant(h.text)) << "kept as typed";

    desktop.errors.clear();
    rt::testing::forgetCalls(pic());
    press("cmdLine", {"1", "1", "2", "2", h.text});
    if (const uint32_t* colour = std::get_if<uint32_t>(&h.asColour)) {
        ASSERT_TRUE(desktop.errors.empty()) << desktop.errors[0].what();
        ASSERT_EQ(drawings().size(), 1u);
        EXPECT_EQ(drawings()[0].color, Color{*colour});
    } else {
        ASSERT_EQ(desktop.errors.size(), 1u);
        EXPECT_EQ(desktop.errors[0].number(), std::get<int>(h.asColour));
        EXPECT_TRUE(drawings().empty());
    }
    EXPECT_FALSE(rt::programEnded());
    EXPECT_TRUE(f().isVisible());
}

INSTANTIATE_TEST_SUITE_P(Easel, HostileAnswers, ::testing::Values(
    Hostile{"empty", "", mismatch, black},
    Hostile{"12abc", "12abc", mismatch, red},
    Hostile{"1e39", "1e39", overflow, overflow},
    Hostile{"1e-50", "1e-50", 0.f, black},
    Hostile{"100 000 digits", hundredThousandOnes, overflow, overflow},
    Hostile{"100 000 letters", hundredThousandLetters, mismatch, black},
    Hostile{"a digit and 100 000 letters", "9" + hundredThousandLetters, mismatch, blue},
    Hostile{"control characters", "1\x01\x07\x1b[2J", mismatch, 0x800000u},
    Hostile{"a NUL inside", std::string("3\0" "4", 3), mismatch, 0x808000u},
    Hostile{"a new line after the number", "5\n", mismatch, 0x800080u},
    Hostile{"a right-to-left override", "12\u202E34", mismatch, red},
    Hostile{"invalid UTF-8", "\xFF\xFE" "7", mismatch, black}));

// ---- what the picture shows --------------------------------------------

// Where it opens (no start-up position: where it was stored), what Tab
// stops at.
INSTANTIATE_TEST_SUITE_P(Easel, ShownForms, ::testing::Values(ShownForm{
    "frm1", &defaultForm<frm1>, "Графический редактор", QSize(425, 307), QPoint(194, 160),
    {{"picPaint", QRect(144, 16, 267, 267)}},
    {"Система координат", "picPaint", "Линия", "Прямоугольник", "Закрашенный прямоугольник", "Точка",
     "Окружность"}}), rowName);

TEST_F(EaselTest, FormAndPictureStartWithTheirColoursPenAndDesignScale)
{
    EXPECT_EQ(f().BackColor(), Color{0x004040});
    EXPECT_EQ(pic().BackColor(), rt::White);
    EXPECT_EQ(pic().DrawWidth(), 5);
    EXPECT_EQ(pic().FillStyle(), rt::FillStyle::Transparent);
    const rt::ScaleRect s = pic().scale();
    EXPECT_EQ(std::tuple(s.left, s.top, s.width, s.height, s.twips), std::tuple(0.0, 0.0, 1.1287498, 1.0, false));
    EXPECT_EQ(count(rt::White), side() * side());
}

TEST_F(EaselTest, FieldsHoldTheAnswersAsTheyWereTaken)
{
    EXPECT_TRUE(f().x1.isEmpty() && f().x2.isEmpty() && f().y1.isEmpty() && f().y2.isEmpty());
    EXPECT_TRUE(f().colorNumber.isEmpty() && f().red.isEmpty() && f().green.isEmpty() && f().radius.isEmpty());
    EXPECT_EQ(f().blue, 0);

    press("cmdLine", {"10", " 20", "3e1", "abc", "12.7x"});
    EXPECT_EQ(f().x1, Variant("10"));
    EXPECT_EQ(f().y1, Variant(" 20"));
    EXPECT_EQ(f().x2, Variant("3e1"));
    EXPECT_EQ(f().y2, Variant("abc"));
    EXPECT_EQ(f().colorNumber, Variant(12.7));

    press("cmdCircle", {"7", "8", "9", "1.5", "2.5abc", "254.6"});
    EXPECT_EQ(f().x1, Variant("10")) << "the circle keeps its centre to itself";
    EXPECT_EQ(f().y1, Variant(" 20"));
    EXPECT_EQ(f().radius, Variant("9"));
    EXPECT_EQ(f().red, Variant(1.5));
    EXPECT_EQ(f().green, Variant(2.5));
    EXPECT_EQ(f().blue, 255);

    press("cmdLineB", {"1", "2", "3", "4", "", Cancel, "300"}); // blue fails at its answer
    EXPECT_EQ(f().red, Variant(0.0));
    EXPECT_EQ(f().green, Variant(0.0));
    EXPECT_EQ(f().blue, 255) << "a failed byte conversion stores nothing";
}

TEST_F(EaselTest, DesignScaleAppliesUntilTheCoordinateSystemIsSet)
{
    const int n = side();
    // (0.5, 0.5) in the design scale: a little left of the centre.
    press("cmdPoint", {"0.5", "0.5"});
    const int column = int(0.5 / 1.1287498 * n), row = n / 2;
    EXPECT_LT(column, n / 2 - 10);
    EXPECT_EQ(at(column, row), rt::testing::rgb(rt::Red));
    EXPECT_EQ(count(rt::Red), 21); // a round dot 5 pixels across

    press("cmdPoint", {"50", "50"}); // far outside
    EXPECT_EQ(count(rt::Red), 21);

    scaleTo100();
    press("cmdPoint", {"50", "50"}); // now the centre
    EXPECT_EQ(at(n / 2, n / 2), rt::testing::rgb(rt::Red));
    press("cmdPoint", {"0", "0"}); // the lower-left corner
    EXPECT_EQ(at(0, n - 1), rt::testing::rgb(rt::Red));
    EXPECT_TRUE(desktop.errors.empty());
}

TEST_F(EaselTest, CircleAtTheCentreIsAFifthOfThePictureAcross)
{
    scaleTo100();
    press("cmdCircle", {"50", "50", "10", "255", "0", "0"});
    const int n = side(), row = n / 2;
    std::vector<int> ink;
    for (int x = 0; x < n; ++x)
        if (at(x, row) == rt::testing::rgb(rt::Red))
            ink.push_back(x);
    ASSERT_EQ(ink.size(), 10u) << "two bands of the outline, 5 pixels each";
    const double left = (ink[0] + ink[4]) / 2.0, right = (ink[5] + ink[9]) / 2.0;
    EXPECT_NEAR((left + right) / 2, n / 2.0, 1.0);
    EXPECT_NEAR(right - left, n / 5.0, 1.5);
    EXPECT_NE(at(n / 2, n / 2), rt::testing::rgb(rt::Red)) << "only the outline";
}

TEST_F(EaselTest, CircleFitsInTheDesignScaleButNotWithCoordinatesMeantForTheOtherSystem)
{
    press("cmdCircle", {"50", "50", "10", "0", "0", "255"});
    EXPECT_EQ(count(rt::Blue), 0);
    press("cmdCircle", {"0.5", "0.5", "0.25", "0", "0", "255"});
    const int n = side();
    EXPECT_GT(count(rt::Blue), 100);
    EXPECT_EQ(count(rt::Blue, 0, 0, n, 2) + count(rt::Blue, 0, n - 2, n, n), 0) << "inside, clear of the edges";
}

TEST_F(EaselTest, BoxCornersMayComeInEitherOrder)
{
    for (const char* button : {"cmdLineB", "cmdLineBF"}) {
        SCOPED_TRACE(button);
        rt::testing::reset();
        desktop.questions.clear();
        f().Show();
        scaleTo100();
        press(button, {"20", "20", "80", "80", "0", "255", "0"});
        const QImage straight = rt::testing::picture(pic()).copy();
        pic().Cls();
        press(button, {"80", "20", "20", "80", "0", "255", "0"});
        EXPECT_EQ(rt::testing::picture(pic()), straight);
        const int n = side();
        const bool filled = std::string(button) == "cmdLineBF";
        EXPECT_EQ(at(n / 2, n / 2) == rt::testing::rgb(rt::Green), filled);
        EXPECT_EQ(at(int(0.2 * n), n / 2), rt::testing::rgb(rt::Green));
        EXPECT_EQ(at(2, n / 2), rt::testing::rgb(rt::White));
    }
}

TEST_F(EaselTest, FiguresPileUpAndTheCoordinateSystemChangesNothingDrawn)
{
    press("cmdPoint", {"0.5", "0.5"});
    scaleTo100();
    const QImage one = rt::testing::picture(pic()).copy();
    scaleTo100();
    EXPECT_EQ(rt::testing::picture(pic()), one);
    press("cmdLineBF", {"0", "0", "10", "10", "0", "0", "255"});
    EXPECT_GT(count(rt::Red), 0) << "the first figure stays";
    EXPECT_GT(count(rt::Blue), 0);
}

TEST_F(EaselTest, AnErrorIsReportedOnceAndTheProgramGoesOnWithItsPicture)
{
    scaleTo100();
    press("cmdLineBF", {"10", "10", "40", "40", "0", "0", "255"});
    const QImage before = rt::testing::picture(pic()).copy();
    for (const auto& [button, answers] : std::vector<std::pair<std::string, Answers>>{
             {"cmdPoint", {Cancel, Cancel}},
             {"cmdLine", {"1", "2", "3", "4", "99"}},
             {"cmdCircle", {"1", "2", "3", "0", "0", "256"}},
             {"cmdLineB", {"1", "2", "3", "zz", "0", "0", "0"}}}) {
        SCOPED_TRACE(button);
        desktop.errors.clear();
        press(button, answers);
        EXPECT_EQ(desktop.errors.size(), 1u);
        EXPECT_EQ(rt::testing::picture(pic()), before);
        EXPECT_FALSE(rt::programEnded());
        EXPECT_TRUE(f().isVisible());
    }
    press("cmdPoint", {"80", "80"}); // and the next command works
    EXPECT_GT(count(rt::Red), 0);
}

TEST_F(EaselTest, PictureSurvivesMinimisingWhileTheFormItselfForgets)
{
    scaleTo100();
    press("cmdLineBF", {"10", "10", "90", "90", "255", "0", "0"});
    f().setDrawWidth(1);
    f().PSet({100, 100}, rt::Yellow); // twips: on the form, left of the buttons
    ASSERT_EQ(rt::testing::pixel(f(), 6, 6), rt::testing::rgb(rt::Yellow));
    const QImage before = rt::testing::picture(pic()).copy();

    f().window().setWindowState(Qt::WindowMinimized);
    rt::testing::settle();
    f().window().setWindowState(Qt::WindowNoState);
    f().Show();
    rt::testing::settle();
    EXPECT_NE(rt::testing::pixel(f(), 6, 6), rt::testing::rgb(rt::Yellow)) << "the form's own drawing is lost";
    EXPECT_EQ(rt::testing::picture(pic()), before) << "picPaint keeps its picture";

    f().Hide();
    f().Show();
    EXPECT_EQ(rt::testing::picture(pic()), before);
}

TEST_F(EaselTest, ClosingTheFormEndsTheProgram)
{
    press("cmdPoint", {"1", "1"});
    f().window().close();
    EXPECT_TRUE(rt::programEnded());
    EXPECT_FALSE(rt::isLoaded<frm1>());
}

} // namespace

// ---- the coordinate grid -------------------------------------------------

// The grid's lines as the screen gets them: the columns and rows of the
// grid picture where a line starts, along one row and one column, above the
// numbers along the lower edge.
static std::pair<std::vector<int>, std::vector<int>> gridLines(const QImage& g, int acrossRow, int downColumn)
{
    std::vector<int> columns, rows;
    for (int x = 0; x < g.width(); ++x)
        if (qAlpha(g.pixel(x, acrossRow)) > 0 && (x == 0 || qAlpha(g.pixel(x - 1, acrossRow)) == 0))
            columns.push_back(x);
    for (int y = 0; y < g.height() - 20; ++y)
        if (qAlpha(g.pixel(downColumn, y)) > 0 && (y == 0 || qAlpha(g.pixel(downColumn, y - 1)) == 0))
            rows.push_back(y);
    return {columns, rows};
}

TEST_F(EaselTest, GridFollowsTheCoordinateSystemUpwardsAfterItsButton)
{
    rt::GridOverlay& grid = rt::SurfaceTools::of(pic().canvas())->grid();
    grid.show(rt::Shown::On);
    const int n = side();
    // The design scale: 0..1.13 across in steps of 0.2, 0..1 down in steps of 0.1.
    auto [columns, rows] = gridLines(*grid.picture(), n * 3 / 20, n * 3 / 20);
    EXPECT_EQ(columns, (std::vector<int>{0, int(0.2 / 1.1287498 * n), int(0.4 / 1.1287498 * n),
                                         int(0.6 / 1.1287498 * n), int(0.8 / 1.1287498 * n),
                                         int(1.0 / 1.1287498 * n)}));
    EXPECT_EQ(rows.size(), 10u) << "0 to 0.9, 1 on the lower edge";
    EXPECT_EQ(rows.front(), 0);

    scaleTo100();
    std::tie(columns, rows) = gridLines(*grid.picture(), n * 3 / 20, n * 3 / 20);
    std::vector<int> tens, upwards;
    for (int v = 0; v < 100; v += 10)
        tens.push_back(int(std::floor(v / 100.0 * n)));
    for (int v = 100; v > 0; v -= 10) // y = 100 at the top, y = 0 just below the bottom edge
        upwards.push_back(int(std::floor((100 - v) / 100.0 * n)));
    EXPECT_EQ(columns, tens) << "0..100 across";
    EXPECT_EQ(rows, upwards) << "0..100 upwards";
    // The image keeps white paper.
    EXPECT_EQ(count(rt::White), n * n);
}

// The real input boxes, as the user sees them: wide enough for a window
// manager to show the whole caption in the title bar beside its icon and
// buttons (the caption in bold, and eight lines' height for the rest), and
// the prompt whole on one line.
TEST_F(EaselTest, InputBoxesAreWideEnoughForTheirCaptionAndPrompt)
{
    struct Seen {
        std::string caption, prompt;
        int width, room, labelWidth, promptWidth;
    };
    std::vector<Seen> seen;
    rt::setDesktop(nullptr); // the real dialogs
    QTimer answerer;
    answerer.setInterval(5);
    QObject::connect(&answerer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        QFont bold = box->font();
        bold.setBold(true);
        const QFontMetrics title(bold);
        const QLabel* label = box->findChild<QLabel*>();
        const QString prompt = box->labelText();
        seen.push_back({box->windowTitle().toStdString(), prompt.toStdString(), box->width(),
                        box->width() - title.horizontalAdvance(box->windowTitle()) - 8 * title.height(),
                        label ? label->width() : 0, QFontMetrics(label ? label->font() : box->font()).horizontalAdvance(prompt)});
        box->setTextValue("1");
        box->accept();
    });
    answerer.start();
    f().button("cmdScale").click();
    for (const char* button : {"cmdPoint", "cmdLine", "cmdLineB", "cmdCircle"})
        f().button(button).click();
    answerer.stop();
    rt::setDesktop(&desktop);
    EXPECT_EQ(seen.size(), 2u + 5 + 7 + 6);
    for (const Seen& s : seen) {
        EXPECT_GE(s.room, 0) << "«" << s.caption << "»: the box is " << s.width << " wide, " << -s.room
                             << " short of the caption in a title bar";
        EXPECT_GE(s.labelWidth, s.promptWidth) << "«" << s.prompt << "» does not fit on its line";
    }
}

// ---- The lines behind the figures ------------------------------------------

TEST_F(EaselTest, EveryCommandNamesTheLineOfFrm1ThatDrew)
{
    using rt::testing::Site;
    struct Row {
        const char* button;
        Answers answers;
        unsigned line;
        const char* text;
    };
    const std::vector<Row> rows = {
        {"cmdScale", {}, 21, "picPaint.Scale({0, 100}, {100, 0});"},
        {"cmdPoint", {"10", "10"}, 31, "picPaint.PSet({x, y}, Red);"},
        {"cmdLine", {"1", "1", "20", "20", "4"}, 42, "picPaint.Line(from, to, color);"},
        {"cmdCircle", {"50", "50", "10", "255", "0", "0"}, 57, "picPaint.Circle({centreX, centreY}, r, color);"},
        {"cmdLineB", {"1", "2", "30", "40", "0", "255", "0"}, 68, "picPaint.Line(from, to, color, Box);"},
        {"cmdLineBF", {"5", "5", "9", "9", "9", "9", "9"}, 79, "picPaint.Line(from, to, color, BoxFilled);"},
    };
    for (const Row& r : rows) {
        rt::testing::forgetCalls(pic());
        press(r.button, r.answers);
        EXPECT_EQ(rt::testing::sitesOf(pic()), (std::vector<Site>{{"frm1.cpp", r.line}})) << r.button;
        EXPECT_NE(rt::testing::sourceLine("frm1.cpp", r.line).find(r.text), std::string::npos) << r.line;
    }
}
