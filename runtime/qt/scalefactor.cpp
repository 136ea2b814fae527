#include "scalefactor.h"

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

} // namespace

std::optional<std::string> scaleFactorProblem(std::string_view value)
{
    if (value.find_first_not_of(" \t\n") == std::string_view::npos)
        return std::nullopt;
    const std::optional<double> factor = readFactor(value);
    if (!factor || std::isnan(*factor))
        return std::string("не число");
    if (!(*factor >= kSmallestScaleFactor && *factor <= kLargestScaleFactor))
        return std::string("масштаб вне 0,1..64");
    return std::nullopt;
}

void refuseDegenerateScaleFactor(const char* programName)
{
    const char* value = std::getenv("QT_SCALE_FACTOR");
    if (!value)
        return;
    if (const auto problem = scaleFactorProblem(value)) {
        std::string shown(value);
        if (shown.size() > 40)
            shown = shown.substr(0, 40) + "…";
        for (char& ch : shown)
            if (static_cast<unsigned char>(ch) < 0x20)
                ch = ' ';
        std::fprintf(stderr, "%s: QT_SCALE_FACTOR=%s — %s; программа идёт в масштабе 1\n", programName,
                     shown.c_str(), problem->c_str());
        setenv("QT_SCALE_FACTOR", "1", 1);
    }
}

} // namespace rt
