// The conversions of typed text under libFuzzer. Any input is taken as an
// answer typed into an input box, and its first bytes also as a raw double
// and as colour components. Every conversion must either give a value that
// agrees with the others or raise the one run-time error that the rules
// give; anything else stops the fuzzer.
#include <rt/color.h>
#include <rt/error.h>
#include <rt/value.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

using namespace rt;

namespace {

void require(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "conversion rule broken: %s\n", what);
        std::abort();
    }
}

bool same(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The error number of a call, or 0; any exception other than a run-time
// error escapes and stops the fuzzer.
template <class F>
int errorOf(F&& f)
{
    try {
        f();
    } catch (const RuntimeError& e) {
        require(e.detail().size() <= 160, "an error's detail stays short");
        for (unsigned char c : e.detail())
            require(c >= 0x20 && c != 0x7F, "an error's detail holds no control character");
        return e.number();
    }
    return 0;
}

const NumberLocale& cLocale()
{
    static const NumberLocale l = NumberLocale::named("C");
    return l;
}
const NumberLocale& ruLocale()
{
    static const NumberLocale l = NumberLocale::named("ru_RU.UTF-8");
    return l;
}

// What toSingle must give for a double: its error number, or 0.
int singleError(double d)
{
    if (std::isnan(d))
        return 6;
    const double limit = double(FLT_MAX) + std::ldexp(1.0, 103);
    return std::fabs(d) >= limit ? 6 : 0;
}

void checkText(std::string_view text)
{
    // The leading number never fails, is never NaN, and a letter after the
    // text changes nothing.
    const double lead = leadingNumber(text);
    require(!std::isnan(lead), "a leading number is a number");
    require(same(leadingNumber(std::string(text) + "x"), lead), "a letter after the text changes no leading number");

    // The whole text in both locales: the Russian reading also takes '.'.
    const std::optional<double> inC = readNumber(text, cLocale());
    const std::optional<double> inRu = readNumber(text, ruLocale());
    if (inC) {
        require(!std::isnan(*inC), "a reading is a number");
        require(inRu && same(*inRu, *inC), "what the C locale reads, the Russian one reads alike");
        require(same(lead, *inC), "a whole number is its own leading number");
    }
    if (inRu && !inC) {
        const size_t comma = text.find(',');
        require(comma != std::string_view::npos, "only a comma tells the two locales apart");
        std::string pointed(text);
        pointed[comma] = '.';
        const std::optional<double> again = readNumber(pointed, cLocale());
        require(again && same(*again, *inRu), "a decimal comma reads as the point would");
    }

    // Single precision follows the reading: no number is a type mismatch, a
    // number beyond the range an overflow.
    for (const auto& both : {std::pair{&cLocale(), inC}, std::pair{&ruLocale(), inRu}}) {
        const NumberLocale* locale = both.first;
        const std::optional<double>& reading = both.second;
        float value = 0;
        const int error = errorOf([&] { value = toSingle(text, *locale); });
        if (!reading) {
            require(error == 13, "text that is no number is a type mismatch");
            continue;
        }
        require(error == singleError(*reading), "the single range decides an overflow");
        if (error == 6) {
            try {
                toSingle(text, *locale);
            } catch (const RuntimeError& e) {
                require(e.detail().rfind("число «", 0) == 0, "a number out of range is quoted as typed");
            }
        }
        if (!error)
            require(std::isfinite(value) && (std::fabs(*reading) > FLT_MAX || value == float(*reading)),
                    "a number converts to its nearest single");
    }

    // The same text in a variant, by the desktop locale.
    double viaVariant = 0;
    const int variantError = errorOf([&] { viaVariant = Variant(std::string(text)).toDouble(); });
    const std::optional<double> inDesktop = readNumber(text, desktopLocale());
    require(variantError == (inDesktop ? 0 : 13), "a variant's text reads as the desktop reads it");
    if (inDesktop)
        require(same(viaVariant, *inDesktop), "a variant's text reads as the desktop reads it");
}

// Rounding gives the nearest integer, halves to even (as the FPU rounds by
// default), or is an overflow exactly when that integer lies outside [lo, hi].
template <class T, class Round>
void checkRounding(double d, double lo, double hi, Round round)
{
    T r = 0;
    const int error = errorOf([&] { r = round(d); });
    const double nearest = std::nearbyint(d);
    const bool fits = !std::isnan(d) && nearest >= lo && nearest <= hi;
    require(error == (fits ? 0 : 6), "rounding overflows exactly outside the range");
    if (!error)
        require(double(r) == nearest, "rounding gives the nearest integer, halves to even");
}

void checkNumber(double d)
{
    float single = 0;
    const int error = errorOf([&] { single = toSingle(d); });
    require(error == singleError(d), "the single range decides an overflow");
    if (!error)
        require(std::fabs(d) > FLT_MAX ? std::fabs(single) == FLT_MAX : single == float(d),
                "a double converts to its nearest single");

    checkRounding<int16_t>(d, -32768, 32767, [](double x) { return toInt16(x); });
    checkRounding<uint8_t>(d, 0, 255, [](double x) { return toByte(x); });
    checkRounding<int32_t>(d, -2147483648.0, 2147483647.0, [](double x) { return toInt32(x); });

    // The text that Print writes reads back as nearly the same number.
    const std::string shown = Variant(d).toText();
    if (std::isfinite(d)) {
        const std::optional<double> back = readNumber(shown, desktopLocale());
        require(back.has_value(), "a printed number reads back");
        // 15 digits round the largest doubles up beyond the range.
        if (std::isinf(*back))
            require(std::fabs(d) > 1.797693134862315e308, "only the largest doubles print beyond the range");
        else
            require(std::fabs(*back - d) <= 1e-14 * std::fabs(d), "a printed number reads back as itself");
    }
}

void checkColours(int32_t red, int32_t green, int32_t blue)
{
    auto clamp = [](int32_t c) { return uint32_t(c < 0 ? 0 : c > 255 ? 255 : c); };
    const Color mixed = mixRgb(red, green, blue);
    require(mixed.value() == (clamp(red) | clamp(green) << 8 | clamp(blue) << 16), "mixing clamps each component");
    for (int32_t n : {red, green, blue}) {
        Color c;
        const int error = errorOf([&] { c = paletteColor(n); });
        require(error == (n >= 0 && n <= 15 ? 0 : 5), "the palette has exactly 16 colours");
        if (!error)
            require(!c.isSystem(), "palette colours are plain colours");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    setDesktopLocale(size > 0 && (data[0] & 1) ? ruLocale() : cLocale());

    checkText(text);
    checkNumber(leadingNumber(text));
    if (size >= sizeof(double)) {
        double raw;
        std::memcpy(&raw, data, sizeof raw);
        checkNumber(raw);
    }
    if (size >= 3 * sizeof(int32_t)) {
        int32_t c[3];
        std::memcpy(c, data, sizeof c);
        checkColours(c[0], c[1], c[2]);
    } else {
        checkColours(size > 0 ? int8_t(data[0]) : 0, size > 1 ? int32_t(data[1]) * 2 : 0, int32_t(size) - 4);
    }
    return 0;
}
