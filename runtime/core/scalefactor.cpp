#include "scalefactor.h"

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <locale.h>

namespace rt {

namespace {

// The number as Qt reads it: C notation, decimal only, blanks around it
// allowed.
std::optional<double> readFactor(std::string_view value)
{
    const std::string text(value);
    if (text.find_first_of("xX") != std::string::npos)
        return std::nullopt;
    static locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(0));
    const char* begin = text.c_str();
    char* end = nullptr;
    const double d = strtod_l(begin, &end, c);
    if (end == begin)
        return std::nullopt;
    while (*end == ' ' || *end == '\t' || *end == '\n')
        ++end;
    if (*end != '\0')
        return std::nullopt;
    return d;
}

bool usable(double factor) { return factor >= kSmallestScaleFactor && factor <= kLargestScaleFactor; }

// The value as a line can show it: at most 40 bytes, no control characters.
std::string shown(std::string_view value)
{
    std::string text(value);
    if (text.size() > 40)
        text = text.substr(0, 40) + "…";
    for (char& ch : text)
        if (static_cast<unsigned char>(ch) < 0x20)
            ch = ' ';
    return text;
}

} // namespace

std::optional<std::string> scaleFactorProblem(std::string_view value)
{
    if (value.find_first_not_of(" \t\n") == std::string_view::npos)
        return std::nullopt;
    const std::optional<double> factor = readFactor(value);
    if (!factor || std::isnan(*factor))
        return std::string("не число");
    if (!usable(*factor))
        return std::string("масштаб вне 0,1..64");
    return std::nullopt;
}

std::optional<std::string> screenScaleFactorsProblem(std::string_view value, double overall)
{
    for (size_t from = 0; from <= value.size();) {
        const size_t end = std::min(value.find(';', from), value.size());
        std::string_view entry = value.substr(from, end - from);
        from = end + 1;
        if (entry.find_first_not_of(" \t\n") == std::string_view::npos)
            continue;
        if (const size_t equals = entry.rfind('='); equals != std::string_view::npos)
            entry.remove_prefix(equals + 1);
        const std::optional<double> factor = readFactor(entry);
        if (!factor || std::isnan(*factor))
            return "«" + shown(entry) + "» не число";
        if (!usable(*factor))
            return "«" + shown(entry) + "»: масштаб вне 0,1..64";
        if (!usable(*factor * overall))
            return "«" + shown(entry) + "» вместе с QT_SCALE_FACTOR: масштаб вне 0,1..64";
    }
    return std::nullopt;
}

void refuseDegenerateScaleFactor(const char* programName)
{
    double overall = 1;
    if (const char* value = std::getenv("QT_SCALE_FACTOR")) {
        if (const auto problem = scaleFactorProblem(value)) {
            std::fprintf(stderr, "%s: QT_SCALE_FACTOR=%s — %s; программа идёт в масштабе 1\n", programName,
                         shown(value).c_str(), problem->c_str());
            setenv("QT_SCALE_FACTOR", "1", 1);
        } else if (const auto factor = readFactor(value)) {
            overall = *factor;
        }
    }
    if (const char* value = std::getenv("QT_SCREEN_SCALE_FACTORS")) {
        if (const auto problem = screenScaleFactorsProblem(value, overall)) {
            char factor[32];
            std::snprintf(factor, sizeof factor, "%g", overall);
            std::string goesOn(factor);
            std::replace(goesOn.begin(), goesOn.end(), '.', ',');
            std::fprintf(stderr, "%s: QT_SCREEN_SCALE_FACTORS=%s — %s; программа идёт в масштабе %s\n",
                         programName, shown(value).c_str(), problem->c_str(), goesOn.c_str());
            unsetenv("QT_SCREEN_SCALE_FACTORS");
        }
    }
}

} // namespace rt
