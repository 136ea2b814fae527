// Which QT_SCALE_FACTOR a program starts with: a number from 0.1 to 64 as
// Qt reads it; anything else is refused, with the reason.
#include "scalefactor.h"

#include <gtest/gtest.h>

using rt::scaleFactorProblem;
using rt::screenScaleFactorsProblem;

TEST(ScaleFactor, UsableFactorsAreTakenAndTheRestRefusedWithTheReason)
{
    const std::string notANumber = "не число", outOfRange = "масштаб вне 0,1..64";
    const struct {
        const char* value;
        std::optional<std::string> problem;
    } cases[] = {
        {"", std::nullopt},     {"  ", std::nullopt},    {"1", std::nullopt},      {"2", std::nullopt},
        {"1.5", std::nullopt},  {" 0.5\n", std::nullopt}, {"0.1", std::nullopt},   {"64", std::nullopt},
        {"6.4e1", std::nullopt}, {"0", outOfRange},       {"-0", outOfRange},      {"-2", outOfRange},
        {"1e-9", outOfRange},   {"0.0999", outOfRange},  {"64.001", outOfRange},   {"1e6", outOfRange},
        {"1e400", outOfRange},  {"inf", outOfRange},     {"-inf", outOfRange},     {"nan", notANumber},
        {"-nan", notANumber},   {"abc", notANumber},     {"2x", notANumber},       {"1,5", notANumber},
        {"0x2", notANumber},
    };
    for (const auto& c : cases)
        EXPECT_EQ(scaleFactorProblem(c.value), c.problem) << "«" << c.value << "»";
}

TEST(ScaleFactor, ScreenFactorsAreTakenEntryByEntryAndTheFirstBadOneNamed)
{
    const struct {
        const char* value;
        double overall;
        std::optional<std::string> problem;
    } cases[] = {
        {"", 1, std::nullopt},
        {"2", 1, std::nullopt},
        {"2;1.5", 1, std::nullopt},
        {"DP-1=2;HDMI-1=0.5;", 1, std::nullopt},
        {" 1 ; 2 ", 1, std::nullopt},
        {"a=b=3", 1, std::nullopt},
        {"32", 2, std::nullopt},
        {"1e9", 1, "«1e9»: масштаб вне 0,1..64"},
        {"inf", 1, "«inf»: масштаб вне 0,1..64"},
        {"0.001", 1, "«0.001»: масштаб вне 0,1..64"},
        {"0", 1, "«0»: масштаб вне 0,1..64"},
        {"-1", 1, "«-1»: масштаб вне 0,1..64"},
        {"2;1e9", 1, "«1e9»: масштаб вне 0,1..64"},
        {"DP-1=0.001", 1, "«0.001»: масштаб вне 0,1..64"},
        {"nan", 1, "«nan» не число"},
        {"DP-1=", 1, "«» не число"},
        {"2,5", 1, "«2,5» не число"},
        {"33", 2, "«33» вместе с QT_SCALE_FACTOR: масштаб вне 0,1..64"},
        {"0.5", 0.1, "«0.5» вместе с QT_SCALE_FACTOR: масштаб вне 0,1..64"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(screenScaleFactorsProblem(c.value, c.overall), c.problem) << "«" << c.value << "» at " << c.overall;
}
