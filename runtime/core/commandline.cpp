#include "commandline.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace rt {

namespace {

// The options Qt's application classes take from the command line, as Qt
// documents them; they are left in argv for QApplication to take.
struct QtOption {
    const char* name; // without its dash
    enum Form { Flag, Value, ValueOrEquals, EqualsOnly } form; // -name, -name value, -name=value
};
constexpr QtOption qtOptions[] = {
    {"platform", QtOption::Value},          {"platformpluginpath", QtOption::Value},
    {"platformtheme", QtOption::Value},     {"plugin", QtOption::Value},
    {"qwindowgeometry", QtOption::Value},   {"qwindowicon", QtOption::Value},
    {"qwindowtitle", QtOption::Value},      {"session", QtOption::Value},
    {"display", QtOption::Value},           {"geometry", QtOption::Value},
    {"style", QtOption::ValueOrEquals},     {"stylesheet", QtOption::ValueOrEquals},
    {"reverse", QtOption::Flag},            {"widgetcount", QtOption::Flag},
    {"qmljsdebugger", QtOption::EqualsOnly},
};

bool russian(const char* value) { return value && std::strncmp(value, "ru", 2) == 0; }

bool set(const char* value) { return value && *value; }

// An argument shown on one line, whatever bytes it holds.
std::string shown(std::string_view s)
{
    std::string out;
    for (char c : s)
        out += (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) ? '?' : c;
    return out;
}

} // namespace

CommandLine readCommandLine(int argc, const char* const* argv)
{
    CommandLine line;
    auto refuse = [&](CommandLine::Fault fault, std::string_view what) {
        line.action = CommandLine::Refuse;
        line.fault = fault;
        line.refused = std::string(what);
        return line;
    };
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            line.action = CommandLine::Help;
            return line;
        }
        if (arg == "--version") {
            line.action = CommandLine::Version;
            return line;
        }
        if (arg.size() < 2 || arg[0] != '-')
            return refuse(CommandLine::Argument, arg);
        // Qt takes its options with one dash or two.
        std::string_view name = arg.substr(arg.substr(0, 2) == "--" ? 2 : 1);
        const auto equals = name.find('=');
        const bool hasEquals = equals != std::string_view::npos;
        if (hasEquals)
            name = name.substr(0, equals);
        const QtOption* known = nullptr;
        for (const QtOption& o : qtOptions)
            if (name == o.name)
                known = &o;
        if (!known)
            return refuse(CommandLine::UnknownOption, arg);
        if (hasEquals) {
            if (known->form != QtOption::ValueOrEquals && known->form != QtOption::EqualsOnly)
                return refuse(CommandLine::UnknownOption, arg);
            continue;
        }
        if (known->form == QtOption::EqualsOnly)
            return refuse(CommandLine::UnknownOption, arg);
        if (known->form != QtOption::Flag) {
            if (i + 1 >= argc)
                return refuse(CommandLine::MissingValue, arg);
            ++i; // its value
        }
    }
    return line;
}

HelpLanguage helpLanguage(const char* language, const char* lcAll, const char* lcMessages, const char* lang)
{
    const char* locale = set(lcAll) ? lcAll : set(lcMessages) ? lcMessages : lang;
    if (!set(locale) || std::strcmp(locale, "C") == 0 || std::strncmp(locale, "C.", 2) == 0 ||
        std::strcmp(locale, "POSIX") == 0)
        return HelpLanguage::English;
    if (set(language))
        return russian(language) ? HelpLanguage::Russian : HelpLanguage::English;
    return russian(locale) ? HelpLanguage::Russian : HelpLanguage::English;
}

HelpLanguage helpLanguage()
{
    return helpLanguage(std::getenv("LANGUAGE"), std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"),
                        std::getenv("LANG"));
}

std::string refusal(const CommandLine& line, const ProgramInfo& info, HelpLanguage lang)
{
    const std::string name = info.executable;
    const std::string what = shown(line.refused);
    if (lang == HelpLanguage::Russian) {
        const std::string help = " (справка: " + name + " --help)";
        switch (line.fault) {
        case CommandLine::UnknownOption: return name + ": неизвестный параметр «" + what + "»" + help;
        case CommandLine::MissingValue: return name + ": параметру «" + what + "» нужно значение" + help;
        case CommandLine::Argument: return name + ": лишний аргумент «" + what + "»" + help;
        }
    }
    const std::string help = " (see " + name + " --help)";
    switch (line.fault) {
    case CommandLine::UnknownOption: return name + ": unknown option '" + what + "'" + help;
    case CommandLine::MissingValue: return name + ": option '" + what + "' needs a value" + help;
    case CommandLine::Argument: return name + ": unexpected argument '" + what + "'" + help;
    }
    return name + ": " + what;
}

std::optional<int> answerCommandLine(int argc, const char* const* argv, const ProgramInfo& info)
{
    const CommandLine line = readCommandLine(argc, argv);
    const HelpLanguage lang = helpLanguage();
    switch (line.action) {
    case CommandLine::Start:
        return std::nullopt;
    case CommandLine::Refuse:
        std::fprintf(stderr, "%s\n", refusal(line, info, lang).c_str());
        return 2;
    case CommandLine::Help:
        std::fputs(lang == HelpLanguage::Russian ? info.helpRussian : info.helpEnglish, stdout);
        break;
    case CommandLine::Version:
        std::fputs(info.version, stdout);
        break;
    }
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "%s: %s\n", info.executable,
                     lang == HelpLanguage::Russian ? "ошибка записи" : "write error");
        return 1;
    }
    return 0;
}

} // namespace rt
