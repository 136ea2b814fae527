// The command line: what each argument list asks for, Qt's own options left
// alone, the language --help speaks by the environment, and the one-line
// refusals.
#include "commandline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace rt;

namespace {

const ProgramInfo info = {"org.example.test.program", "Программа", "v\n", "help\n", "справка\n"};

// ---- what an argument list asks for -----------------------------------------

struct Reading {
    std::vector<const char*> args; // after argv[0]
    CommandLine::Action action;
    CommandLine::Fault fault; // when refused
    const char* refused;      // when refused
};
void PrintTo(const Reading& r, std::ostream* os)
{
    for (const char* a : r.args)
        *os << "[" << a << "]";
}

class CommandLines : public ::testing::TestWithParam<Reading> {};

TEST_P(CommandLines, AskFor)
{
    const Reading& r = GetParam();
    std::vector<const char*> argv = {"program"};
    argv.insert(argv.end(), r.args.begin(), r.args.end());
    const CommandLine line = readCommandLine(int(argv.size()), argv.data());
    EXPECT_EQ(line.action, r.action);
    if (r.action == CommandLine::Refuse) {
        EXPECT_EQ(line.fault, r.fault);
        EXPECT_EQ(line.refused, r.refused);
    }
}

constexpr auto Start = CommandLine::Start, Help = CommandLine::Help, Version = CommandLine::Version,
               Refuse = CommandLine::Refuse;
constexpr auto Unknown = CommandLine::UnknownOption, Missing = CommandLine::MissingValue,
               Argument = CommandLine::Argument;

INSTANTIATE_TEST_SUITE_P(
    Table, CommandLines,
    ::testing::Values(
        Reading{{}, Start, Unknown, ""},
        Reading{{"--help"}, Help, Unknown, ""},
        Reading{{"-h"}, Help, Unknown, ""},
        Reading{{"--version"}, Version, Unknown, ""},
        // The first that decides, decides.
        Reading{{"--version", "--help"}, Version, Unknown, ""},
        Reading{{"--help", "--bogus"}, Help, Unknown, ""},
        Reading{{"--bogus", "--help"}, Refuse, Unknown, "--bogus"},
        // Unknown options and arguments.
        Reading{{"--bogus"}, Refuse, Unknown, "--bogus"},
        Reading{{"-x"}, Refuse, Unknown, "-x"},
        Reading{{"--"}, Refuse, Unknown, "--"},
        Reading{{"--Help"}, Refuse, Unknown, "--Help"},
        Reading{{"-help"}, Refuse, Unknown, "-help"},
        Reading{{"--version=1"}, Refuse, Unknown, "--version=1"},
        Reading{{"file.txt"}, Refuse, Argument, "file.txt"},
        Reading{{"-"}, Refuse, Argument, "-"},
        Reading{{""}, Refuse, Argument, ""},
        // Qt's own options, with one dash or two, and the value they take.
        Reading{{"-platform", "offscreen"}, Start, Unknown, ""},
        Reading{{"--platform", "xcb", "-reverse"}, Start, Unknown, ""},
        Reading{{"-style", "fusion", "-style=fusion", "-stylesheet=a.qss"}, Start, Unknown, ""},
        Reading{{"-display", ":1", "-geometry", "640x480"}, Start, Unknown, ""},
        Reading{{"-qwindowtitle", "--help"}, Start, Unknown, ""}, // the title is "--help"
        Reading{{"-qmljsdebugger=port:1234"}, Start, Unknown, ""},
        Reading{{"-widgetcount", "-session", "s1"}, Start, Unknown, ""},
        Reading{{"-platform"}, Refuse, Missing, "-platform"},
        Reading{{"-reverse", "-display"}, Refuse, Missing, "-display"},
        Reading{{"-platform=xcb"}, Refuse, Unknown, "-platform=xcb"},
        Reading{{"-reverse=1"}, Refuse, Unknown, "-reverse=1"},
        Reading{{"-qmljsdebugger", "port:1"}, Refuse, Unknown, "-qmljsdebugger"},
        Reading{{"-platform", "xcb", "stray"}, Refuse, Argument, "stray"}));

// ---- the language of --help ----------------------------------------------------

struct Environment {
    const char *language, *lcAll, *lcMessages, *lang;
    HelpLanguage expected;
};
void PrintTo(const Environment& e, std::ostream* os)
{
    auto v = [](const char* s) { return s ? s : "(unset)"; };
    *os << "LANGUAGE=" << v(e.language) << " LC_ALL=" << v(e.lcAll) << " LC_MESSAGES=" << v(e.lcMessages)
        << " LANG=" << v(e.lang);
}

class HelpLanguages : public ::testing::TestWithParam<Environment> {};

TEST_P(HelpLanguages, FollowTheLocale)
{
    const Environment& e = GetParam();
    EXPECT_EQ(helpLanguage(e.language, e.lcAll, e.lcMessages, e.lang), e.expected);
}

constexpr auto En = HelpLanguage::English, Ru = HelpLanguage::Russian;

INSTANTIATE_TEST_SUITE_P(
    Table, HelpLanguages,
    ::testing::Values(Environment{nullptr, nullptr, nullptr, nullptr, En},
                      Environment{nullptr, nullptr, nullptr, "ru_RU.UTF-8", Ru},
                      Environment{nullptr, nullptr, nullptr, "en_GB.UTF-8", En},
                      Environment{nullptr, nullptr, nullptr, "C.UTF-8", En},
                      Environment{"", "", "", "ru_UA.UTF-8", Ru},
                      // LC_ALL before LC_MESSAGES before LANG.
                      Environment{nullptr, "C", nullptr, "ru_RU.UTF-8", En},
                      Environment{nullptr, "ru_RU.UTF-8", "en_US.UTF-8", "C", Ru},
                      Environment{nullptr, nullptr, "en_US.UTF-8", "ru_RU.UTF-8", En},
                      Environment{nullptr, nullptr, "ru_RU.UTF-8", "en_US.UTF-8", Ru},
                      // LANGUAGE first, except in the C locale.
                      Environment{"ru:en", nullptr, nullptr, "en_US.UTF-8", Ru},
                      Environment{"en_GB:ru", nullptr, nullptr, "ru_RU.UTF-8", En},
                      Environment{"ru", nullptr, nullptr, "C", En},
                      Environment{"ru", "POSIX", nullptr, nullptr, En},
                      Environment{"ru", nullptr, nullptr, nullptr, En}));

// ---- refusals ------------------------------------------------------------------

TEST(Refusals, AreOneLineNamingTheArgumentAndTheHelp)
{
    struct Case {
        CommandLine::Fault fault;
        HelpLanguage lang;
        const char* expected;
    } cases[] = {
        {Unknown, En, "Программа: unknown option '--bogus' (see Программа --help)"},
        {Missing, En, "Программа: option '--bogus' needs a value (see Программа --help)"},
        {Argument, En, "Программа: unexpected argument '--bogus' (see Программа --help)"},
        {Unknown, Ru, "Программа: неизвестный параметр «--bogus» (справка: Программа --help)"},
        {Missing, Ru, "Программа: параметру «--bogus» нужно значение (справка: Программа --help)"},
        {Argument, Ru, "Программа: лишний аргумент «--bogus» (справка: Программа --help)"},
    };
    for (const Case& c : cases) {
        CommandLine line;
        line.action = CommandLine::Refuse;
        line.fault = c.fault;
        line.refused = "--bogus";
        EXPECT_EQ(refusal(line, info, c.lang), c.expected);
    }
    // Whatever the argument holds, the error stays on one line.
    CommandLine line;
    line.action = CommandLine::Refuse;
    line.refused = "a\nb\rc\x1b[31md";
    EXPECT_EQ(refusal(line, info, En), "Программа: unknown option 'a?b?c?[31md' (see Программа --help)");
}

TEST(Answers, StartWhenThereIsNothingToAnswer)
{
    const char* argv[] = {"program", "-platform", "offscreen"};
    EXPECT_FALSE(answerCommandLine(3, argv, info).has_value());
}

TEST(Answers, RefuseWithStatusTwo)
{
    const char* argv[] = {"program", "--bogus"};
    ::testing::internal::CaptureStderr();
    const auto status = answerCommandLine(2, argv, info);
    const std::string err = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, 2);
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("--bogus"), std::string::npos) << err;
}

TEST(Answers, VersionOnStandardOutput)
{
    const char* argv[] = {"program", "--version"};
    ::testing::internal::CaptureStdout();
    const auto status = answerCommandLine(2, argv, info);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "v\n");
    EXPECT_EQ(status, std::optional<int>(0));
}

} // namespace
