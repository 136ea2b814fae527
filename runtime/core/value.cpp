#include "rt/value.h"

#include "rt/error.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <langinfo.h>
#include <locale.h>

namespace rt {

// ---- locale -------------------------------------------------------------

// Whether the C library knows which locales there are and how each writes
// numbers. Emscripten's takes any name and writes a decimal point in all of
// them: in WebAssembly the language of the name decides, as it does natively
// for a locale that is not installed.
#ifdef __EMSCRIPTEN__
constexpr bool cLibraryKnowsLocales = false;
#else
constexpr bool cLibraryKnowsLocales = true;
#endif

NumberLocale NumberLocale::named(std::string_view name)
{
    std::string n(name);
    if (cLibraryKnowsLocales)
        if (locale_t loc = newlocale(LC_NUMERIC_MASK, n.c_str(), locale_t(0))) {
            std::string sep = nl_langinfo_l(RADIXCHAR, loc);
            freelocale(loc);
            return {sep.empty() ? "." : sep};
        }
    // The locale is not installed: go by the language, as it writes numbers.
    static const char* commaLanguages[] = {"ru", "uk", "be", "kk", "de", "fr", "es", "it", "pt",
                                           "pl", "cs", "sk", "nl", "sv", "fi", "da", "nb", "nn",
                                           "tr", "bg", "ro", "hu", "lt", "lv", "et", "sr", "hr"};
    std::string lang = n.substr(0, n.find_first_of("_.@"));
    for (const char* l : commaLanguages)
        if (lang == l)
            return {","};
    return {"."};
}

NumberLocale NumberLocale::fromEnvironment()
{
    for (const char* var : {"LC_ALL", "LC_NUMERIC", "LANG"})
        if (const char* v = std::getenv(var); v && *v)
            return named(v);
    return {"."};
}

static NumberLocale& localeSlot()
{
    static NumberLocale locale = NumberLocale::fromEnvironment();
    return locale;
}
const NumberLocale& desktopLocale() { return localeSlot(); }
void setDesktopLocale(NumberLocale locale) { localeSlot() = std::move(locale); }

// ---- reading numbers ----------------------------------------------------

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Reads the canonical ASCII form "-123.45e6" with the C locale's rules.
double parseCanonical(const std::string& s)
{
    static locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return strtod_l(s.c_str(), nullptr, c);
}

// Scans a decimal number at `pos`: sign, digits, one decimal separator out of
// `separators`, digits, exponent. Appends its canonical form to `out` and
// returns the position after it, or npos when no digit was found.
size_t scanNumber(std::string_view t, size_t pos, std::initializer_list<std::string_view> separators,
                  bool dExponent, std::string& out)
{
    size_t i = pos;
    if (i < t.size() && (t[i] == '+' || t[i] == '-'))
        out += t[i++];
    size_t digits = 0;
    while (i < t.size() && isDigit(t[i])) {
        out += t[i++];
        ++digits;
    }
    for (std::string_view sep : separators) {
        if (!sep.empty() && t.substr(i, sep.size()) == sep) {
            i += sep.size();
            out += '.';
            while (i < t.size() && isDigit(t[i])) {
                out += t[i++];
                ++digits;
            }
            break;
        }
    }
    if (digits == 0)
        return std::string_view::npos;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E' || (dExponent && (t[i] == 'd' || t[i] == 'D')))) {
        size_t j = i + 1;
        bool negative = false;
        if (j < t.size() && (t[j] == '+' || t[j] == '-'))
            negative = t[j++] == '-';
        if (j < t.size() && isDigit(t[j])) {
            // Beyond `digits` + 400 places an exponent moves any nonzero
            // mantissa of that many digits out of the double range, so it is
            // capped there: the result stays exact and cheap to read.
            const uint64_t cap = uint64_t(digits) + 400;
            uint64_t e = 0;
            while (j < t.size() && isDigit(t[j])) {
                e = std::min<uint64_t>(e * 10 + uint64_t(t[j] - '0'), cap);
                ++j;
            }
            out += (negative ? "e-" : "e") + std::to_string(e);
            i = j;
        }
    }
    return i;
}

} // namespace

double leadingNumber(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && isBlank(text[i]))
        ++i;
    std::string canonical;
    if (scanNumber(text, i, {"."}, true, canonical) == std::string_view::npos)
        return 0;
    return parseCanonical(canonical);
}

std::optional<double> readNumber(std::string_view text, const NumberLocale& locale)
{
    size_t begin = 0, end = text.size();
    while (begin < end && (text[begin] == ' ' || text[begin] == '\t'))
        ++begin;
    while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t'))
        --end;
    std::string_view t = text.substr(begin, end - begin);
    std::string canonical;
    // Where the desktop writes a decimal comma, a decimal point is read too:
    // it cannot be mistaken for anything else there.
    const std::string& sep = locale.decimalSeparator;
    size_t stop = sep == "." ? scanNumber(t, 0, {"."}, false, canonical)
                             : scanNumber(t, 0, {std::string_view(sep), "."}, false, canonical);
    if (stop != t.size())
        return std::nullopt;
    return parseCanonical(canonical);
}

// ---- conversions --------------------------------------------------------

namespace {

std::string shown(double d)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.9g", d);
    return buf;
}

// Characters that would change how the rest of a message is laid out: C1
// controls, line and paragraph separators, and the bidirectional marks,
// embeddings, overrides and isolates. Returns their length in bytes, or 0.
size_t layoutCharacterLength(std::string_view t, size_t i)
{
    auto at = [&](size_t k) { return k < t.size() ? static_cast<unsigned char>(t[k]) : 0u; };
    const unsigned a = at(i), b = at(i + 1), c = at(i + 2);
    if (a == 0xC2 && b >= 0x80 && b <= 0x9F) // U+0080..U+009F
        return 2;
    if (a == 0xD8 && b == 0x9C) // U+061C
        return 2;
    if (a == 0xE2 && b == 0x80 && ((c >= 0x8E && c <= 0x8F) || (c >= 0xA8 && c <= 0xAE))) // U+200E..F, U+2028..E
        return 3;
    if (a == 0xE2 && b == 0x81 && c >= 0xA6 && c <= 0xA9) // U+2066..9
        return 3;
    return 0;
}

// The start of a typed text for an error report: at most 40 bytes, cut
// between characters, with control and layout characters blanked.
std::string quoted(std::string_view text)
{
    constexpr size_t limit = 40;
    size_t cut = std::min(limit, text.size());
    while (cut > 0 && cut < text.size() && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut; // inside a character: leave all of it out
    std::string s;
    for (size_t i = 0; i < cut;) {
        if (size_t n = layoutCharacterLength(text, i); n && i + n <= cut) {
            s += ' ';
            i += n;
            continue;
        }
        const unsigned char c = static_cast<unsigned char>(text[i++]);
        s += c < 0x20 || c == 0x7F ? ' ' : char(c);
    }
    return "«" + s + (cut < text.size() ? "…" : "") + "»";
}

// A typed text that is no number; an empty answer (Cancel) says so.
RuntimeError notANumber(std::string_view text)
{
    if (text.empty())
        return RuntimeError(ErrorCode::TypeMismatch, "пустой текст — не число");
    return RuntimeError(ErrorCode::TypeMismatch, "текст " + quoted(text) + " — не число");
}

[[noreturn]] void overflow(double d, const char* range)
{
    throw RuntimeError(ErrorCode::Overflow, "число " + shown(d) + " — вне " + range);
}

// A typed text whose number lies beyond a range: the report quotes the
// text, not the number it read as (which may be infinite).
[[noreturn]] void overflow(std::string_view text, const char* range)
{
    throw RuntimeError(ErrorCode::Overflow, "число " + quoted(text) + " — вне " + range);
}

double roundHalfEven(double d)
{
    double r = std::floor(d);
    double diff = d - r;
    if (diff > 0.5 || (diff == 0.5 && std::fmod(r, 2.0) != 0))
        r += 1;
    return r;
}

template <class T>
T roundTo(double d, double lo, double hi, const char* range)
{
    if (std::isnan(d))
        throw RuntimeError(ErrorCode::Overflow, std::string("не число — вне ") + range);
    double r = roundHalfEven(d);
    if (!(r >= lo && r <= hi))
        overflow(d, range);
    return T(r);
}

} // namespace

float toSingle(double d)
{
    // Half a unit in the last place above the largest single still rounds down to it.
    static const double limit = double(FLT_MAX) + std::ldexp(1.0, 103);
    if (std::isnan(d))
        throw RuntimeError(ErrorCode::Overflow, "не число — вне диапазона одинарной точности");
    if (std::fabs(d) >= limit)
        overflow(d, "диапазона одинарной точности");
    if (std::fabs(d) > double(FLT_MAX))
        return d > 0 ? FLT_MAX : -FLT_MAX;
    return float(d);
}

float toSingle(std::string_view text, const NumberLocale& locale)
{
    std::optional<double> d = readNumber(text, locale);
    if (!d)
        throw notANumber(text);
    try {
        return toSingle(*d);
    } catch (const RuntimeError&) {
        overflow(text, "диапазона одинарной точности");
    }
}

float toSingle(std::string_view text) { return toSingle(text, desktopLocale()); }

float toSingle(const Variant& v)
{
    if (const std::string* t = v.text())
        return toSingle(std::string_view(*t));
    return toSingle(v.toDouble());
}

int16_t toInt16(double d) { return roundTo<int16_t>(d, -32768, 32767, "-32768..32767"); }
// A variant's text is quoted as typed when its number does not fit.
template <class T>
T roundText(const Variant& v, T (*round)(double), const char* range)
{
    const double d = v.toDouble();
    if (!v.text())
        return round(d);
    try {
        return round(d);
    } catch (const RuntimeError&) {
        overflow(*v.text(), range);
    }
}

int16_t toInt16(const Variant& v) { return roundText<int16_t>(v, toInt16, "-32768..32767"); }
int32_t toInt32(double d) { return roundTo<int32_t>(d, -2147483648.0, 2147483647.0, "32-битного диапазона"); }
uint8_t toByte(double d) { return roundTo<uint8_t>(d, 0, 255, "0..255"); }
uint8_t toByte(const Variant& v) { return roundText<uint8_t>(v, toByte, "0..255"); }

double Sin(double a) { return std::sin(a); }
double Cos(double a) { return std::cos(a); }

// ---- variant ------------------------------------------------------------

double Variant::toDouble() const
{
    struct Visitor {
        double operator()(std::monostate) const { return 0; }
        double operator()(const std::string& t) const
        {
            std::optional<double> d = readNumber(t, desktopLocale());
            if (!d)
                throw notANumber(t);
            return *d;
        }
        double operator()(int16_t n) const { return n; }
        double operator()(int32_t n) const { return n; }
        double operator()(double d) const { return d; }
    };
    return std::visit(Visitor{}, v_);
}

std::string Variant::toText() const
{
    struct Visitor {
        std::string operator()(std::monostate) const { return ""; }
        std::string operator()(const std::string& t) const { return t; }
        std::string operator()(int16_t n) const { return std::to_string(n); }
        std::string operator()(int32_t n) const { return std::to_string(n); }
        std::string operator()(double d) const
        {
            if (std::isnan(d))
                return "NaN";
            if (std::isinf(d))
                return d > 0 ? "Inf" : "-Inf";
            char buf[64];
            std::snprintf(buf, sizeof buf, "%.15g", d == 0 ? 0.0 : d);
            std::string s = buf;
            if (size_t dot = s.find('.'); dot != std::string::npos)
                s.replace(dot, 1, desktopLocale().decimalSeparator);
            return s;
        }
    };
    return std::visit(Visitor{}, v_);
}

namespace {

bool isWhole(const Variant& v)
{
    return v.isEmpty() || std::holds_alternative<int16_t>(v.storage()) ||
           std::holds_alternative<int32_t>(v.storage());
}
bool isShort(const Variant& v)
{
    return v.isEmpty() || std::holds_alternative<int16_t>(v.storage());
}

int64_t wholeValue(const Variant& v)
{
    if (auto p = std::get_if<int16_t>(&v.storage()))
        return *p;
    if (auto p = std::get_if<int32_t>(&v.storage()))
        return *p;
    return 0;
}

// Whole numbers stay whole, as narrow as both operands allow and as wide as
// the result needs; anything else is a double.
template <class WholeOp, class RealOp>
Variant arithmetic(const Variant& a, const Variant& b, WholeOp whole, RealOp real)
{
    if (isWhole(a) && isWhole(b)) {
        int64_t r = whole(wholeValue(a), wholeValue(b));
        if (isShort(a) && isShort(b) && r >= -32768 && r <= 32767)
            return Variant(int16_t(r));
        if (r >= INT32_MIN && r <= INT32_MAX)
            return Variant::int32(int32_t(r));
        return Variant(double(r));
    }
    return Variant(real(a.toDouble(), b.toDouble()));
}

} // namespace

Variant operator+(const Variant& a, const Variant& b)
{
    return arithmetic(a, b, [](int64_t x, int64_t y) { return x + y; },
                      [](double x, double y) { return x + y; });
}
Variant operator-(const Variant& a, const Variant& b)
{
    return arithmetic(a, b, [](int64_t x, int64_t y) { return x - y; },
                      [](double x, double y) { return x - y; });
}
Variant operator*(const Variant& a, const Variant& b)
{
    return arithmetic(a, b, [](int64_t x, int64_t y) { return x * y; },
                      [](double x, double y) { return x * y; });
}
Variant operator/(const Variant& a, const Variant& b)
{
    double divisor = b.toDouble();
    if (divisor == 0)
        throw RuntimeError(ErrorCode::DivisionByZero, "делитель равен нулю");
    return Variant(a.toDouble() / divisor);
}

} // namespace rt
