// Under node the desktop locale is the one the process was started in, as a
// native program's is: the run names the decimal separator its locale
// writes, and everything that reads or writes a number by the desktop
// locale uses it.
#include <rt/value.h>

#include <gtest/gtest.h>

#include <string>

using namespace rt;

namespace {
std::string separator; // from the command line
}

TEST(ProcessLocale, NumbersAreReadAndWrittenByTheProcesssLocale)
{
    ASSERT_FALSE(separator.empty()) << "usage: process_locale_tests SEPARATOR";
    EXPECT_EQ(desktopLocale().decimalSeparator, separator);
    EXPECT_EQ(Variant(2.5).toText(), "2" + separator + "5");
    EXPECT_EQ(toSingle("-0" + separator + "25"), -0.25f);
}

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (argc > 1)
        separator = argv[1];
    return RUN_ALL_TESTS();
}
