#pragma once
// The command line, read before there is any window: --help and --version
// are answered without a display, Qt's own options are left to Qt, and
// anything else is refused.
#include "rt/programinfo.h"

#include <optional>
#include <string>

namespace rt {

struct CommandLine {
    enum Action { Start, Help, Version, Refuse };
    Action action = Start;
    enum Fault { UnknownOption, MissingValue, Argument };
    Fault fault = UnknownOption; // why, when refused
    std::string refused;         // the option or argument refused
};

// What the arguments after argv[0] ask for; the first of --help, --version
// and a refused argument decides.
CommandLine readCommandLine(int argc, const char* const* argv);

enum class HelpLanguage { English, Russian };

// The language of --help and of the command line's errors, chosen as
// gettext chooses a language: LANGUAGE first unless the locale is C, then
// LC_ALL, LC_MESSAGES and LANG. Arguments are those variables, or null.
HelpLanguage helpLanguage(const char* language, const char* lcAll, const char* lcMessages, const char* lang);
HelpLanguage helpLanguage(); // from the environment

// The one-line error for a refused command line, without its newline.
std::string refusal(const CommandLine& line, const ProgramInfo& info, HelpLanguage lang);

// Answers --help and --version on standard output and refuses on standard
// error: the exit status then. Nothing when the program is to start.
std::optional<int> answerCommandLine(int argc, const char* const* argv, const ProgramInfo& info);

} // namespace rt
