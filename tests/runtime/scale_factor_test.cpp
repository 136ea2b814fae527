// Which QT_SCALE_FACTOR a program starts with: a number from 0.1 to 64 as
// Qt reads it; anything else is refused, with the reason.
#include "scalefactor.h"

#include <gtest/gtest.h>

using rt::scaleFactorProblem;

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
