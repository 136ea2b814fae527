// Values and colours: reading numbers out of typed text in the C and the
// Russian locale, single precision, rounding to integers and bytes, the
// palette and the mixing of colours, and text that is no number at all,
// read as the easel reads its answers.
#include <rt/color.h>
#include "desktop_locale.h"
#include <rt/error.h>
#include <rt/value.h>

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <variant>

using namespace rt;

namespace {

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr int mismatch = 13, overflow = 6, invalid = 5;

// The error number that `f` raises, or 0 when it raises none.
template <class F>
int errorOf(F&& f)
{
    try {
        f();
    } catch (const RuntimeError& e) {
        return e.number();
    }
    return 0;
}

const NumberLocale cLocale = NumberLocale::named("C");
const NumberLocale ruLocale = NumberLocale::named("ru_RU.UTF-8");

const std::string manyOnes(100000, '1');
const std::string manyLetters(100000, 'z');
const std::string manyZerosThenSeven = std::string(99999, '0') + "7";
const std::string tinyWithBigExponent = "0." + std::string(99999, '0') + "1e1000000"; // 1e900000

// ---- text read as a number -------------------------------------------

// One text, read three ways: the leading number ('.' only, never fails),
// and the whole text in the C and the Russian locale (nothing: no number).
struct Reading {
    const char* what;
    std::string text;
    double leading;
    std::optional<double> inC, inRussian;
};
void PrintTo(const Reading& r, std::ostream* os) { *os << r.what; }

class TextReadings : public ::testing::TestWithParam<Reading> {};

TEST_P(TextReadings, LeadingNumberAndLocaleReading)
{
    const Reading& r = GetParam();
    EXPECT_EQ(leadingNumber(r.text), r.leading);
    EXPECT_EQ(readNumber(r.text, cLocale), r.inC);
    EXPECT_EQ(readNumber(r.text, ruLocale), r.inRussian);
}

const std::optional<double> none;

INSTANTIATE_TEST_SUITE_P(Values, TextReadings, ::testing::Values(
    // Numbers as people type them.
    Reading{"whole", "42", 42, 42, 42},
    Reading{"negative", "-7", -7, -7, -7},
    Reading{"plus sign", "+7", 7, 7, 7},
    Reading{"decimal point", "12.5", 12.5, 12.5, 12.5},
    Reading{"decimal comma", "12,5", 12, none, 12.5},
    Reading{"no digit before the point", ".5", 0.5, 0.5, 0.5},
    Reading{"no digit before the comma", ",5", 0, none, 0.5},
    Reading{"no digit after the point", "5.", 5, 5, 5},
    Reading{"negative fraction", "-.25", -0.25, -0.25, -0.25},
    Reading{"exponent", "1.5e3", 1500, 1500, 1500},
    Reading{"capital exponent with sign", "25E-1", 2.5, 2.5, 2.5},
    Reading{"comma and exponent", "2,5e2", 2, none, 250},
    Reading{"surrounding blanks", "  3.5\t ", 3.5, 3.5, 3.5},
    Reading{"leading zeros", "007", 7, 7, 7},
    Reading{"exponent with leading zeros", "1e0000000000000000000000002", 100, 100, 100},
    // Half a number.
    Reading{"empty", "", 0, none, none},
    Reading{"spaces", "   ", 0, none, none},
    Reading{"a sign alone", "-", 0, none, none},
    Reading{"a point alone", ".", 0, none, none},
    Reading{"two signs", "--1", 0, none, none},
    Reading{"sign after blank", "- 1", 0, none, none},
    Reading{"exponent without digits", "1e", 1, none, none},
    Reading{"exponent sign without digits", "1e+", 1, none, none},
    Reading{"a second point", "1.2.3", 1.2, none, none},
    Reading{"both separators", "1,2.5", 1, none, none},
    Reading{"thousands grouped", "1 000", 1, none, none},
    Reading{"letters", "abc", 0, none, none},
    Reading{"trailing letters", "12abc", 12, none, none},
    Reading{"a D exponent", "1d2", 100, none, none},
    Reading{"hexadecimal", "&H10", 0, none, none},
    Reading{"C hexadecimal", "0x10", 0, none, none},
    Reading{"octal", "&O17", 0, none, none},
    Reading{"nan", "nan", 0, none, none},
    Reading{"NaN", "NaN", 0, none, none},
    Reading{"inf", "inf", 0, none, none},
    Reading{"-Infinity", "-Infinity", 0, none, none},
    // Beyond what a double holds.
    Reading{"1e39", "1e39", 1e39, 1e39, 1e39},
    Reading{"-1e39", "-1e39", -1e39, -1e39, -1e39},
    Reading{"1e-50", "1e-50", 1e-50, 1e-50, 1e-50},
    Reading{"1e400", "1e400", inf, inf, inf},
    Reading{"-1e400", "-1e400", -inf, -inf, -inf},
    Reading{"1e-400", "1e-400", 0, 0, 0},
    Reading{"an exponent of 20 digits", "1e99999999999999999999", inf, inf, inf},
    Reading{"a negative exponent of 20 digits", "1e-99999999999999999999", 0, 0, 0},
    Reading{"100 000 digits", manyOnes, inf, inf, inf},
    Reading{"a 100 000-digit seven", manyZerosThenSeven, 7, 7, 7},
    Reading{"100 000 digits after the point, a 7-digit exponent", tinyWithBigExponent, inf, inf, inf},
    Reading{"100 000 letters", manyLetters, 0, none, none},
    // Characters a keyboard, a clipboard or a stray key can bring.
    Reading{"a tab before", "\t9", 9, 9, 9},
    Reading{"a new line before", "\n9", 9, none, none},
    Reading{"a new line after", "9\n", 9, none, none},
    Reading{"control characters", "9\x01\x1b[2J", 9, none, none},
    Reading{"a NUL inside", std::string("3\0" "4", 3), 3, none, none},
    Reading{"a no-break space before", "\u00A09", 0, none, none},
    Reading{"a right-to-left mark before", "\u200F9", 0, none, none},
    Reading{"a right-to-left override inside", "12\u202E34", 12, none, none},
    Reading{"an Arabic letter after", "5\u0628", 5, none, none},
    Reading{"Arabic-Indic digits", "\u0661\u0662", 0, none, none},
    Reading{"an Arabic decimal separator", "1\u066B5", 1, none, none},
    Reading{"a combining accent on a digit", "5\u0301", 5, none, none},
    Reading{"combining accents alone", "\u0301\u0308", 0, none, none},
    Reading{"full-width digits", "\uFF11\uFF12", 0, none, none},
    Reading{"a minus sign", "\u22125", 0, none, none},
    Reading{"invalid UTF-8", "\xFF\xFE" "7", 0, none, none},
    Reading{"a lone continuation byte after", "7\x80", 7, none, none}));

TEST(NumberLocales, DecimalSeparatorComesFromTheLocaleName)
{
    EXPECT_EQ(NumberLocale::named("C").decimalSeparator, ".");
    EXPECT_EQ(NumberLocale::named("POSIX").decimalSeparator, ".");
    EXPECT_EQ(NumberLocale::named("en_US.UTF-8").decimalSeparator, ".");
    EXPECT_EQ(NumberLocale::named("ru_RU.UTF-8").decimalSeparator, ",");
    EXPECT_EQ(NumberLocale::named("ru_RU").decimalSeparator, ",");
    EXPECT_EQ(NumberLocale::named("de_DE.UTF-8").decimalSeparator, ",");
    EXPECT_EQ(NumberLocale::named("no-such-locale").decimalSeparator, ".");
    EXPECT_EQ(NumberLocale::named("").decimalSeparator.empty(), false);
}

// Sets the environment for one test and puts it back afterwards.
class LocaleEnvironment : public ::testing::Test {
protected:
    void set(const char* name, const char* value)
    {
        if (!saved.count(name)) {
            const char* old = std::getenv(name);
            saved[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    void TearDown() override
    {
        for (auto& [name, value] : saved)
            value ? setenv(name.c_str(), value->c_str(), 1) : unsetenv(name.c_str());
    }
    std::map<std::string, std::optional<std::string>> saved;
};

TEST_F(LocaleEnvironment, LocaleComesFromLcAllThenLcNumericThenLang)
{
    set("LC_ALL", nullptr);
    set("LC_NUMERIC", nullptr);
    set("LANG", "ru_RU.UTF-8");
    EXPECT_EQ(NumberLocale::fromEnvironment().decimalSeparator, ",");
    set("LC_NUMERIC", "C");
    EXPECT_EQ(NumberLocale::fromEnvironment().decimalSeparator, ".");
    set("LC_ALL", "ru_RU.UTF-8");
    EXPECT_EQ(NumberLocale::fromEnvironment().decimalSeparator, ",");
    set("LC_ALL", "");
    EXPECT_EQ(NumberLocale::fromEnvironment().decimalSeparator, ".");
    set("LC_ALL", nullptr);
    set("LC_NUMERIC", nullptr);
    set("LANG", nullptr);
    EXPECT_EQ(NumberLocale::fromEnvironment().decimalSeparator, ".");
}

// ---- conversion to single precision ------------------------------------

struct ToSingle {
    const char* what;
    std::string text;
    std::variant<float, int> inC, inRussian; // the value, or the error number
};
void PrintTo(const ToSingle& t, std::ostream* os) { *os << t.what; }

class SingleFromText : public ::testing::TestWithParam<ToSingle> {
protected:
    static void expect(const std::string& text, const NumberLocale& locale, std::variant<float, int> want)
    {
        if (const float* value = std::get_if<float>(&want)) {
            EXPECT_EQ(toSingle(text, locale), *value);
        } else {
            EXPECT_EQ(errorOf([&] { toSingle(text, locale); }), std::get<int>(want));
        }
    }
};

TEST_P(SingleFromText, ReadsByTheLocaleAndFailsWithTheRightError)
{
    expect(GetParam().text, cLocale, GetParam().inC);
    expect(GetParam().text, ruLocale, GetParam().inRussian);
}

INSTANTIATE_TEST_SUITE_P(Values, SingleFromText, ::testing::Values(
    ToSingle{"a point", "12.5", 12.5f, 12.5f},
    ToSingle{"a comma", "12,5", mismatch, 12.5f},
    ToSingle{"rounded to single", "0.1", 0.1f, 0.1f},
    ToSingle{"empty, as from Cancel", "", mismatch, mismatch},
    ToSingle{"spaces", "  ", mismatch, mismatch},
    ToSingle{"letters", "abc", mismatch, mismatch},
    ToSingle{"12abc", "12abc", mismatch, mismatch},
    ToSingle{"1e39", "1e39", overflow, overflow},
    ToSingle{"-1e39", "-1e39", overflow, overflow},
    ToSingle{"1e-50", "1e-50", 0.f, 0.f},
    ToSingle{"-1e-50", "-1e-50", -0.f, -0.f},
    ToSingle{"a subnormal single", "1e-40", 1e-40f, 1e-40f},
    ToSingle{"the largest single", "3.4028234663852886e38", FLT_MAX, FLT_MAX},
    ToSingle{"rounds down to the largest single", "3.40282356779733e38", FLT_MAX, FLT_MAX},
    ToSingle{"halfway beyond it rounds up, out of range", "3.4028235677973366e38", overflow, overflow},
    ToSingle{"nan", "nan", mismatch, mismatch},
    ToSingle{"inf", "inf", mismatch, mismatch},
    ToSingle{"&H10", "&H10", mismatch, mismatch},
    ToSingle{"100 000 digits", manyOnes, overflow, overflow},
    ToSingle{"100 000 letters", manyLetters, mismatch, mismatch},
    ToSingle{"a 100 000-digit seven", manyZerosThenSeven, 7.f, 7.f},
    ToSingle{"control characters", "5\x07", mismatch, mismatch},
    ToSingle{"right-to-left", "\u202E5", mismatch, mismatch},
    ToSingle{"combining", "5\u0301", mismatch, mismatch}));

// ---- typed answers -----------------------------------------------------

// Free text from the keyboard as the easel reads it: as a coordinate (the
// whole text, by the desktop locale, to single precision) and as a palette
// colour number (the number it begins with, rounded to 16 bits).
struct Typed {
    const char* what;
    std::string text;
    std::variant<float, int> asCoordinate; // the value, or the error number
    std::variant<uint32_t, int> asColour;  // the palette colour, or the error number
};
void PrintTo(const Typed& t, std::ostream* os) { *os << t.what; }

class TypedAnswers : public ::testing::TestWithParam<Typed> {};

TEST_P(TypedAnswers, ReadAsACoordinateAndAsAPaletteNumber)
{
    const Typed& t = GetParam();
    rt::testing::ScopedDesktopLocale locale("C");
    const Variant answer(t.text);
    if (const float* x = std::get_if<float>(&t.asCoordinate)) {
        EXPECT_EQ(toSingle(answer), *x);
    } else {
        try {
            toSingle(answer);
            ADD_FAILURE() << "no error";
        } catch (const RuntimeError& e) {
            EXPECT_EQ(e.number(), std::get<int>(t.asCoordinate));
            EXPECT_LE(e.detail().size(), 200u) << "the report quotes a bounded part of the text";
        }
    }
    const Variant colourNumber(leadingNumber(t.text));
    if (const uint32_t* colour = std::get_if<uint32_t>(&t.asColour))
        EXPECT_EQ(paletteColor(toInt16(colourNumber)), Color{*colour});
    else
        EXPECT_EQ(errorOf([&] { paletteColor(toInt16(colourNumber)); }), std::get<int>(t.asColour));
}

constexpr uint32_t black = 0x000000;

INSTANTIATE_TEST_SUITE_P(Values, TypedAnswers, ::testing::Values(
    Typed{"spaces", "   ", mismatch, black},
    Typed{"letters", "abc", mismatch, black},
    Typed{"-1e39", "-1e39", overflow, overflow},
    Typed{"nan", "nan", mismatch, black},
    Typed{"inf", "inf", mismatch, black},
    Typed{"-inf", "-inf", mismatch, black},
    Typed{"hexadecimal", "&H10", mismatch, black},
    Typed{"octal", "&O17", mismatch, black},
    Typed{"a huge exponent", "1e999999999999999999", overflow, overflow},
    Typed{"a tiny exponent", "1e-999999999999999999", 0.f, black},
    Typed{"a right-to-left mark", "\u200F12", mismatch, black},
    Typed{"Arabic-Indic digits", "\u0661\u0662", mismatch, black},
    Typed{"Hebrew letters", "\u05D0\u05D1", mismatch, black},
    Typed{"a combining accent", "5\u0301", mismatch, 0x800080u},
    Typed{"combining accents alone", "\u0301\u0308", mismatch, black},
    Typed{"full-width digits", "\uFF11\uFF12", mismatch, black},
    Typed{"a minus sign that is no hyphen", "\u22125", mismatch, black},
    Typed{"a no-break space", "\u00A05", mismatch, black}));

TEST(SingleFromDouble, KeepsTheRangeOfSinglePrecision)
{
    const double halfUlpAbove = double(FLT_MAX) + std::ldexp(1.0, 103); // rounds to infinity
    EXPECT_EQ(toSingle(0.0), 0.f);
    EXPECT_EQ(toSingle(-2.5), -2.5f);
    EXPECT_EQ(toSingle(double(FLT_MAX)), FLT_MAX);
    EXPECT_EQ(toSingle(-double(FLT_MAX)), -FLT_MAX);
    EXPECT_EQ(toSingle(std::nextafter(halfUlpAbove, 0.0)), FLT_MAX);
    EXPECT_EQ(toSingle(-std::nextafter(halfUlpAbove, 0.0)), -FLT_MAX);
    EXPECT_EQ(toSingle(1e-50), 0.f);
    for (double bad : {halfUlpAbove, -halfUlpAbove, 1e39, -1e39, inf, -inf, std::nan("")})
        EXPECT_EQ(errorOf([&] { toSingle(bad); }), overflow) << bad;
}

TEST(SingleFromVariant, TextIsReadByTheDesktopLocaleAndEmptyIsZero)
{
    rt::testing::ScopedDesktopLocale locale("ru_RU.UTF-8");
    EXPECT_EQ(toSingle(Variant("2,5")), 2.5f);
    EXPECT_EQ(toSingle("2,5"), 2.5f);
    EXPECT_EQ(toSingle(Variant()), 0.f);
    EXPECT_EQ(toSingle(Variant(int16_t(-3))), -3.f);
    EXPECT_EQ(errorOf([] { toSingle(Variant(1e39)); }), overflow);
    EXPECT_EQ(errorOf([] { toSingle(Variant("")); }), mismatch);
    locale.set("C");
    EXPECT_EQ(errorOf([] { toSingle(Variant("2,5")); }), mismatch);
}

// ---- rounding --------------------------------------------------------

TEST(RoundingToIntegers, ToIntegerRoundsHalvesToEvenInside16Bits)
{
    const std::pair<double, int> rounds[] = {
        {0, 0}, {0.4, 0}, {0.5, 0}, {0.6, 1}, {1.5, 2}, {2.5, 2}, {3.5, 4}, {-0.5, 0}, {-1.5, -2},
        {-2.5, -2}, {-2.6, -3}, {0.49999999999999994, 0}, {1e-300, 0}, {12.7, 13},
        {32767, 32767}, {32767.4, 32767}, {32766.5, 32766}, {-32768, -32768}, {-32768.5, -32768},
        {-32767.5, -32768}};
    for (auto [d, want] : rounds)
        EXPECT_EQ(toInt16(d), want) << d;
    for (double bad : {32767.5, 32768.0, -32768.6, -32769.5, 1e39, -1e300, inf, -inf, std::nan("")})
        EXPECT_EQ(errorOf([&] { toInt16(bad); }), overflow) << bad;
}

TEST(RoundingToIntegers, ToByteRoundsHalvesToEvenInside0To255)
{
    const std::pair<double, int> rounds[] = {
        {0, 0}, {-0.4, 0}, {-0.5, 0}, {0.5, 0}, {1.5, 2}, {254.5, 254}, {255, 255}, {255.4, 255}, {127.5, 128}};
    for (auto [d, want] : rounds)
        EXPECT_EQ(toByte(d), want) << d;
    for (double bad : {-0.6, -1.0, 255.5, 256.0, 1e39, -inf, inf, std::nan("")})
        EXPECT_EQ(errorOf([&] { toByte(bad); }), overflow) << bad;
}

TEST(RoundingToIntegers, ToLongRoundsHalvesToEvenInside32Bits)
{
    EXPECT_EQ(toInt32(2147483646.5), 2147483646);
    EXPECT_EQ(toInt32(2147483647.0), 2147483647);
    EXPECT_EQ(toInt32(-2147483648.5), INT32_MIN);
    EXPECT_EQ(toInt32(-3.5), -4);
    for (double bad : {2147483647.5, -2147483649.0, 1e19, inf, std::nan("")})
        EXPECT_EQ(errorOf([&] { toInt32(bad); }), overflow) << bad;
}

TEST(RoundingToIntegers, VariantsRoundTheirNumberOrTheirText)
{
    rt::testing::ScopedDesktopLocale locale("ru_RU.UTF-8");
    EXPECT_EQ(toInt16(Variant("2,5")), 2);
    EXPECT_EQ(toInt16(Variant(12.5)), 12);
    EXPECT_EQ(toInt16(Variant()), 0);
    EXPECT_EQ(toByte(Variant("255,4")), 255);
    EXPECT_EQ(errorOf([] { toInt16(Variant("x")); }), mismatch);
    EXPECT_EQ(errorOf([] { toByte(Variant::int32(256)); }), overflow);
}

// ---- colours ---------------------------------------------------------

TEST(ColourValues, MixingPutsRedLowAndBlueHigh)
{
    const std::tuple<int, int, int, uint32_t> mixes[] = {
        {0, 0, 0, 0x000000}, {255, 0, 0, 0x0000FF}, {0, 255, 0, 0x00FF00}, {0, 0, 255, 0xFF0000},
        {64, 64, 0, 0x004040}, {1, 2, 3, 0x030201}, {255, 255, 255, 0xFFFFFF}};
    for (auto [r, g, b, want] : mixes)
        EXPECT_EQ(mixRgb(r, g, b), Color{want}) << r << " " << g << " " << b;
}

TEST(ColourValues, ComponentsOutside0To255AreClampedAndNeverSpill)
{
    const std::tuple<int, int, int, uint32_t> mixes[] = {
        {256, 0, 0, 0x0000FF}, {-1, 0, 0, 0x000000}, {0, 300, 0, 0x00FF00}, {0, -5, 7, 0x070000},
        {32767, -32768, 0, 0x0000FF}, {-32768, 32767, 0, 0x00FF00}, {1000, 1000, 255, 0xFFFFFF},
        {INT32_MAX, INT32_MIN, INT32_MAX, 0xFF00FF}};
    for (auto [r, g, b, want] : mixes)
        EXPECT_EQ(mixRgb(r, g, b), Color{want}) << r << " " << g << " " << b;
}

TEST(ColourValues, PaletteHasSixteenColoursAndNoMore)
{
    std::set<uint32_t> seen;
    for (int n = 0; n <= 15; ++n) {
        const Color c = paletteColor(n);
        EXPECT_FALSE(c.isSystem());
        seen.insert(c.value());
    }
    EXPECT_EQ(seen.size(), 16u);
    EXPECT_EQ(paletteColor(0), Black);
    EXPECT_EQ(paletteColor(9), Blue);
    EXPECT_EQ(paletteColor(10), Green);
    EXPECT_EQ(paletteColor(12), Red);
    EXPECT_EQ(paletteColor(15), White);
    // The bright colours 9..14 are the dark ones 1..6 at full strength.
    for (int n = 1; n <= 6; ++n) {
        const Color dark = paletteColor(n), bright = paletteColor(n + 8);
        for (auto [d, b] : {std::pair{dark.red(), bright.red()}, {dark.green(), bright.green()},
                            {dark.blue(), bright.blue()}})
            EXPECT_EQ(b, d == 0x80 ? 0xFF : 0) << n;
    }
    for (int bad : {-1, 16, 32767, -32768, INT32_MIN, INT32_MAX})
        EXPECT_EQ(errorOf([&] { paletteColor(bad); }), invalid) << bad;
}

TEST(ColourValues, SystemColoursKeepTheirIndex)
{
    EXPECT_EQ(DesktopColor::WindowText.value(), 0x80000008u);
    EXPECT_EQ(DesktopColor::ToolTip.value(), 0x80000018u);
    EXPECT_TRUE(DesktopColor::Button.isSystem());
    EXPECT_EQ(DesktopColor::Button.systemIndex(), 0x0F);
    EXPECT_FALSE(Color{0x7FFFFFFF}.isSystem());
}

// ---- errors ------------------------------------------------------------

TEST(RuntimeErrors, CarryNumberRussianDescriptionAndWhatWasReceived)
{
    const std::tuple<ErrorCode, int, const char*> codes[] = {
        {ErrorCode::InvalidArgument, 5, "Недопустимый аргумент"}, {ErrorCode::Overflow, 6, "Переполнение"},
        {ErrorCode::OutOfMemory, 7, "Недостаточно памяти"}, {ErrorCode::DivisionByZero, 11, "Деление на ноль"},
        {ErrorCode::TypeMismatch, 13, "Несоответствие типов"}};
    for (auto [code, number, text] : codes) {
        const RuntimeError e(code, "деталь");
        EXPECT_EQ(e.number(), number);
        EXPECT_EQ(e.description(), text);
        EXPECT_EQ(describe(code), text);
        EXPECT_EQ(std::string(e.what()), std::string(text) + ": деталь");
    }
    EXPECT_EQ(std::string(RuntimeError(ErrorCode::Overflow, "").what()), "Переполнение");
}

TEST(RuntimeErrors, DetailQuotesABoundedReadablePartOfTheText)
{
    auto detailOf = [](const std::string& text) {
        try {
            toSingle(text, cLocale);
        } catch (const RuntimeError& e) {
            return e.detail();
        }
        return std::string("no error");
    };
    EXPECT_EQ(detailOf("12abc"), "текст «12abc» — не число");
    EXPECT_EQ(detailOf(""), "пустой текст — не число");

    const std::string longText = detailOf(manyLetters);
    EXPECT_LT(longText.size(), 120u);
    EXPECT_NE(longText.find("zzz…»"), std::string::npos);

    // Cut between whole characters: 20 Cyrillic letters are exactly 40 bytes.
    const std::string cyrillic = detailOf("ЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖ");
    EXPECT_NE(cyrillic.find("«ЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖ…»"), std::string::npos) << cyrillic;
    const std::string odd = detailOf("aЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖ");
    EXPECT_NE(odd.find("«aЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖ…»"), std::string::npos) << odd;

    // Nothing typed can steer how the report shows: control characters and
    // direction overrides are blanked.
    const std::string steered = detailOf("1\x1b[2J\u202E2\u2066\u200F3\u2028\u00854");
    EXPECT_EQ(steered.find('\x1b'), std::string::npos);
    EXPECT_EQ(steered.find("\u202E"), std::string::npos);
    EXPECT_EQ(steered.find("\u2066"), std::string::npos);
    EXPECT_EQ(steered.find("\u200F"), std::string::npos);
    EXPECT_EQ(steered.find("\u2028"), std::string::npos);
    EXPECT_EQ(steered.find("\u0085"), std::string::npos);
    EXPECT_NE(steered.find("«1 [2J 2  3  4»"), std::string::npos) << steered;
}

TEST(RuntimeErrors, NumberBeyondTheRangeIsQuotedAsTyped)
{
    auto detailOf = [](auto&& convert) {
        try {
            convert();
        } catch (const RuntimeError& e) {
            return std::to_string(e.number()) + " " + e.detail();
        }
        return std::string("no error");
    };
    // Beyond the double range too: the text, never the infinity it reads as.
    EXPECT_EQ(detailOf([] { toSingle("1e400", cLocale); }),
              "6 число «1e400» — вне диапазона одинарной точности");
    EXPECT_EQ(detailOf([] { toSingle("-1,5e39", ruLocale); }),
              "6 число «-1,5e39» — вне диапазона одинарной точности");
    EXPECT_EQ(detailOf([&] { toSingle(manyOnes, cLocale); }).find("число «1111"), 2u);

    const NumberLocale saved = desktopLocale();
    setDesktopLocale(cLocale);
    EXPECT_EQ(detailOf([] { toSingle(Variant("1e400")); }), "6 число «1e400» — вне диапазона одинарной точности");
    EXPECT_EQ(detailOf([] { toInt16(Variant(" 1e400 ")); }), "6 число « 1e400 » — вне -32768..32767");
    EXPECT_EQ(detailOf([] { toByte(Variant("256")); }), "6 число «256» — вне 0..255");
    // A number that was never typed is shown as the number it is.
    EXPECT_EQ(detailOf([] { toInt16(40000.0); }), "6 число 40000 — вне -32768..32767");
    setDesktopLocale(saved);
}

// ---- Variant -----------------------------------------------------------

TEST(VariantValues, ArithmeticWidensAndDividesAsDoubles)
{
    EXPECT_EQ(Variant(int16_t(30000)) + Variant(int16_t(30000)), Variant::int32(60000));
    EXPECT_EQ(Variant(int16_t(3)) * Variant(int16_t(4)), Variant(int16_t(12)));
    EXPECT_EQ(Variant::int32(INT32_MAX) + Variant(int16_t(1)), Variant(2147483648.0));
    EXPECT_EQ(Variant() + Variant(int16_t(1)), Variant(int16_t(1)));
    EXPECT_EQ(Variant(int16_t(7)) / Variant(int16_t(2)), Variant(3.5));
    EXPECT_EQ(errorOf([] { Variant(int16_t(1)) / Variant(); }), 11);
}

TEST(VariantValues, PrintTextOfNumbers)
{
    rt::testing::ScopedDesktopLocale locale("C");
    EXPECT_EQ(Variant(int16_t(-10)).toText(), "-10");
    EXPECT_EQ(Variant(2.5).toText(), "2.5");
    EXPECT_EQ(Variant(-0.0).toText(), "0");
    EXPECT_EQ(Variant().toText(), "");
    locale.set("ru_RU.UTF-8");
    EXPECT_EQ(Variant(2.5).toText(), "2,5");
}

// ---- very long text ----------------------------------------------------

TEST(LongText, AMegabyteOfAnyKindIsReadToTheEnd)
{
    const std::string mega(1 << 20, '9'), blanks(1 << 20, ' '), zeros(1 << 20, '0'), commas(1 << 20, ',');
    EXPECT_EQ(leadingNumber(mega), inf);
    EXPECT_EQ(errorOf([&] { toSingle(mega, ruLocale); }), overflow);
    EXPECT_EQ(leadingNumber(blanks + "1"), 1);
    EXPECT_EQ(readNumber(blanks + "1" + blanks, ruLocale), 1);
    EXPECT_EQ(readNumber("1." + zeros + "1", cLocale), 1);
    EXPECT_EQ(readNumber("0," + zeros + "1e1048578", ruLocale), 10);
    EXPECT_EQ(leadingNumber(commas), 0);
    EXPECT_EQ(readNumber(commas, ruLocale), std::nullopt);
    EXPECT_EQ(leadingNumber("1e" + mega), inf);
    EXPECT_EQ(leadingNumber("1e-" + mega), 0);
}

} // namespace
