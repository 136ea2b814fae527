#pragma once
// Values and conversions: the variant, reading numbers out of typed text,
// single precision, rounding to 16-bit integers and bytes. Pure C++.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace rt {

// How the desktop writes numbers: only the decimal separator matters here.
struct NumberLocale {
    std::string decimalSeparator = ".";

    // The locale of the environment (LC_ALL, then LC_NUMERIC, then LANG).
    static NumberLocale fromEnvironment();
    // The locale of a name such as "ru_RU.UTF-8" or "C": the C library's
    // where it has it, else (and always in WebAssembly) by its language.
    static NumberLocale named(std::string_view name);
};

// The locale that conversions of text use; read once from the environment.
const NumberLocale& desktopLocale();
void setDesktopLocale(NumberLocale locale); // for tests

// Empty, a text, a 16-bit or 32-bit integer, or a double.
class Variant {
public:
    Variant() = default;
    Variant(std::string text) : v_(std::move(text)) {}
    Variant(const char* text) : v_(std::string(text)) {}
    Variant(int16_t n) : v_(n) {}
    // A whole number is 16-bit when it fits, as a literal such as 10 is,
    // else 32-bit.
    Variant(int n) : v_(n >= INT16_MIN && n <= INT16_MAX ? Storage(int16_t(n)) : Storage(int32_t(n))) {}
    Variant(double d) : v_(d) {}
    // A 32-bit integer whatever its value.
    static Variant int32(int32_t n)
    {
        Variant v;
        v.v_ = n;
        return v;
    }

    bool isEmpty() const { return std::holds_alternative<std::monostate>(v_); }
    bool isText() const { return std::holds_alternative<std::string>(v_); }
    bool isNumber() const { return !isEmpty() && !isText(); }
    const std::string* text() const { return std::get_if<std::string>(&v_); }

    // The value as a double: empty reads 0, a text is read by the desktop
    // locale (type mismatch when it is no number).
    double toDouble() const;
    // The decimal text that Print writes.
    std::string toText() const;

    friend Variant operator+(const Variant& a, const Variant& b);
    friend Variant operator-(const Variant& a, const Variant& b);
    friend Variant operator*(const Variant& a, const Variant& b);
    friend Variant operator/(const Variant& a, const Variant& b); // always a double
    bool operator==(const Variant& other) const = default;

    using Storage = std::variant<std::monostate, std::string, int16_t, int32_t, double>;
    const Storage& storage() const { return v_; }

private:
    Storage v_;
};

// The decimal number at the start of a text, '.' as the only decimal point,
// after leading blanks; 0 when the text does not begin with a number. Never
// fails: a number beyond the double range reads as ±infinity.
double leadingNumber(std::string_view text);

// The whole text read as a number in the given locale (surrounding blanks
// allowed), or nothing when it is no number.
std::optional<double> readNumber(std::string_view text, const NumberLocale& locale);

// Conversion to single precision. A text is read by the desktop locale:
// no number → type mismatch (13); beyond the single range → overflow (6).
float toSingle(double d);
float toSingle(std::string_view text);
float toSingle(std::string_view text, const NumberLocale& locale);
float toSingle(const Variant& v);
inline float toSingle(float f) { return f; }
inline float toSingle(int n) { return float(n); }
inline float toSingle(int16_t n) { return float(n); }
inline float toSingle(const char* text) { return toSingle(std::string_view(text)); }
inline float toSingle(const std::string& text) { return toSingle(std::string_view(text)); }

// Rounding to the nearest integer, halves to even.
int16_t toInt16(double d);             // overflow outside −32768..32767
int16_t toInt16(const Variant& v);
int32_t toInt32(double d);             // overflow outside the 32-bit range
uint8_t toByte(double d);              // overflow outside 0..255
uint8_t toByte(const Variant& v);

// Sine and cosine in radians, double precision.
double Sin(double a);
double Cos(double a);

} // namespace rt
