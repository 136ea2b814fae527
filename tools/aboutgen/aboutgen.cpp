// aboutgen: makes, at build time, everything a program says about itself
// from its about file and the run time's common one: the text of --help and
// --version (a C++ source compiled into the program), its manual pages in
// English and Russian, and its AppStream metainfo.
//
// An about file is a list of keys. A key stands at the start of a line as
// "key:" (English) or "key.ru:" (Russian), its value after the colon or in
// the indented lines below it. Blank lines divide such a block into
// paragraphs; a paragraph whose lines start with "- " is a list, and an item
// "term :: text" gives a term and what it means. Lines starting with # are
// comments. In the picture commands' block, a paragraph that is the word
// @commands alone stands for the list of the commands, made from the run
// time's table of them (runtime/core/picturecommands.h): each command's
// key, its menu text and what it does.
#include "picturecommands.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

[[noreturn]] void fail(const std::string& message)
{
    std::cerr << "aboutgen: " << message << '\n';
    std::exit(1);
}

// ---- the about files --------------------------------------------------------

struct Item {
    std::string term; // empty in a plain list
    std::string text;
};

struct Paragraph {
    std::string text;        // a paragraph of prose, or
    std::vector<Item> items; // a list
    bool isList() const { return !items.empty(); }
};

using Block = std::vector<Paragraph>;

struct Entry {
    std::string key, lang; // lang is "en" or "ru"
    std::vector<std::string> lines;
    std::string where;
};

std::string trim(const std::string& s)
{
    const auto b = s.find_first_not_of(" \t");
    if (b == std::string::npos)
        return "";
    return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

std::vector<Entry> readAbout(const std::string& path)
{
    std::ifstream in(path);
    if (!in)
        fail("cannot read " + path);
    std::vector<Entry> entries;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty() && line[0] == '#')
            continue;
        if (line.empty() || line[0] == ' ') {
            if (entries.empty()) {
                if (!trim(line).empty())
                    fail(path + ":" + std::to_string(number) + ": text before the first key");
                continue;
            }
            entries.back().lines.push_back(line);
            continue;
        }
        const auto colon = line.find(':');
        if (colon == std::string::npos)
            fail(path + ":" + std::to_string(number) + ": not \"key:\" or \"key.ru:\": " + line);
        Entry e;
        e.key = line.substr(0, colon);
        e.lang = "en";
        if (const auto dot = e.key.find('.'); dot != std::string::npos) {
            e.lang = e.key.substr(dot + 1);
            e.key = e.key.substr(0, dot);
            if (e.lang != "ru")
                fail(path + ":" + std::to_string(number) + ": only .ru follows a key, not ." + e.lang);
        }
        e.where = path + ":" + std::to_string(number);
        if (const std::string rest = trim(line.substr(colon + 1)); !rest.empty())
            e.lines.push_back(rest);
        entries.push_back(std::move(e));
    }
    return entries;
}

Block parseBlock(const Entry& e)
{
    std::vector<std::vector<std::string>> groups(1);
    for (const std::string& raw : e.lines) {
        const std::string line = trim(raw);
        if (line.empty()) {
            if (!groups.back().empty())
                groups.emplace_back();
        } else {
            groups.back().push_back(line);
        }
    }
    Block block;
    for (const auto& g : groups) {
        if (g.empty())
            continue;
        Paragraph p;
        if (g.front().rfind("- ", 0) == 0) {
            for (const std::string& line : g) {
                if (line.rfind("- ", 0) == 0)
                    p.items.push_back({"", trim(line.substr(2))});
                else
                    p.items.back().text += " " + line;
            }
            for (Item& item : p.items) {
                if (const auto sep = item.text.find(" :: "); sep != std::string::npos) {
                    item.term = trim(item.text.substr(0, sep));
                    item.text = trim(item.text.substr(sep + 4));
                }
            }
        } else {
            for (const std::string& line : g)
                p.text += (p.text.empty() ? "" : " ") + line;
        }
        block.push_back(std::move(p));
    }
    if (block.empty())
        fail(e.where + ": " + e.key + " is empty");
    return block;
}

// The block with its @commands paragraph replaced by the picture commands,
// in the entry's language.
Block withPictureCommands(Block block, const Entry& e)
{
    const auto at = std::find_if(block.begin(), block.end(), [](const Paragraph& p) { return p.text == "@commands"; });
    if (at == block.end())
        fail(e.where + ": " + e.key + " has no @commands paragraph for the list of the picture commands");
    Paragraph list;
    for (const rt::PictureCommandInfo& c : rt::pictureCommands()) {
        const std::string text = e.lang == "ru" ? std::string("«") + c.text + "» " + c.russian
                                                : std::string(c.text) + " " + c.english;
        list.items.push_back({c.shortcut, text});
    }
    *at = std::move(list);
    return block;
}

// One language's worth of a program.
struct Texts {
    std::string name, summary;
    Block description, usage, picture, keyboard, environment, options;
};

struct Screenshot {
    std::string file;
    std::map<std::string, std::string> caption;
};

struct About {
    std::map<std::string, Texts> lang; // "en", "ru"
    std::vector<Screenshot> screenshots;
};

std::string oneLine(const Entry& e)
{
    if (e.lines.size() != 1)
        fail(e.where + ": " + e.key + " takes one line");
    return trim(e.lines[0]);
}

// Reads the program's about file and the common one into one About; every
// key in both languages.
About readAll(const std::string& programPath, const std::string& commonPath)
{
    About about;
    std::map<std::string, std::map<std::string, bool>> seen;
    auto take = [&](const std::vector<Entry>& entries, const std::vector<std::string>& allowed) {
        for (const Entry& e : entries) {
            if (std::find(allowed.begin(), allowed.end(), e.key) == allowed.end())
                fail(e.where + ": unknown key " + e.key);
            Texts& t = about.lang[e.lang];
            if (e.key == "screenshot") {
                if (e.lang != "en")
                    fail(e.where + ": a screenshot is one file for every language");
                about.screenshots.push_back({oneLine(e), {}});
                continue;
            }
            if (e.key == "caption") {
                if (about.screenshots.empty())
                    fail(e.where + ": a caption before any screenshot");
                about.screenshots.back().caption[e.lang] = oneLine(e);
                continue;
            }
            if (seen[e.key][e.lang])
                fail(e.where + ": a second " + e.key + (e.lang == "en" ? "" : "." + e.lang));
            seen[e.key][e.lang] = true;
            if (e.key == "name")
                t.name = oneLine(e);
            else if (e.key == "summary")
                t.summary = oneLine(e);
            else if (e.key == "description") {
                t.description = parseBlock(e);
                for (const Paragraph& p : t.description)
                    if (p.isList())
                        fail(e.where + ": a list in the description, where the software centre shows paragraphs only");
            }
            else if (e.key == "usage")
                t.usage = parseBlock(e);
            else if (e.key == "picture")
                t.picture = withPictureCommands(parseBlock(e), e);
            else if (e.key == "keyboard")
                t.keyboard = parseBlock(e);
            else if (e.key == "environment")
                t.environment = parseBlock(e);
            else if (e.key == "options")
                t.options = parseBlock(e);
        }
    };
    take(readAbout(programPath), {"name", "summary", "description", "usage", "screenshot", "caption"});
    take(readAbout(commonPath), {"picture", "keyboard", "environment", "options"});
    for (const char* key : {"name", "summary", "description", "usage", "picture", "keyboard", "environment", "options"})
        for (const char* lang : {"en", "ru"})
            if (!seen[key][lang])
                fail(std::string("no ") + key + (std::string(lang) == "en" ? "" : std::string(".") + lang) +
                     " in " + programPath + " or " + commonPath);
    if (about.screenshots.empty())
        fail(programPath + ": no screenshot");
    for (const Screenshot& s : about.screenshots)
        for (const char* lang : {"en", "ru"})
            if (!s.caption.count(lang))
                fail(programPath + ": the screenshot " + s.file + " has no " + lang + " caption");
    return about;
}

// ---- what the build tells --------------------------------------------------

struct Facts {
    std::string id, executable, package, version, date, copyright, licence, homepage;
    std::vector<std::string> categories, seeAlso;
};

// The Categories= of a desktop entry.
std::vector<std::string> desktopCategories(const std::string& path)
{
    std::ifstream in(path);
    if (!in)
        fail("cannot read " + path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("Categories=", 0) == 0) {
            std::vector<std::string> out;
            std::stringstream list(line.substr(11));
            for (std::string c; std::getline(list, c, ';');)
                if (!trim(c).empty())
                    out.push_back(trim(c));
            return out;
        }
    }
    fail(path + ": no Categories=");
}

// ---- words of our own in both languages ------------------------------------

struct Words {
    const char *usageLine, *howTo, *picture, *keyboard, *environment, *options, *more;
    // The manual's section headings.
    const char *manName, *manSynopsis, *manDescription, *manUsage, *manPicture, *manKeyboard, *manOptions,
        *manEnvironment, *manSeeAlso, *manTitle, *manHomepage;
};

const Words english = {"Usage", "How to use it", "Picture commands", "Keyboard", "Environment", "Options",
                       "The manual: man %s. Homepage: %s",
                       "NAME", "SYNOPSIS", "DESCRIPTION", "USAGE", "PICTURE COMMANDS", "KEYBOARD", "OPTIONS",
                       "ENVIRONMENT", "SEE ALSO", "User Commands", "The project's homepage:"};
const Words russian = {"Запуск", "Как пользоваться", "Команды рисунка", "Клавиатура", "Переменные окружения",
                       "Параметры", "Руководство: man %s. Сайт: %s",
                       "ИМЯ", "ОБЗОР", "ОПИСАНИЕ", "КАК ПОЛЬЗОВАТЬСЯ", "КОМАНДЫ РИСУНКА", "КЛАВИАТУРА", "ПАРАМЕТРЫ",
                       "ОКРУЖЕНИЕ", "СМОТРИТЕ ТАКЖЕ", "Пользовательские команды", "Сайт проекта:"};

std::string format(const char* pattern, const std::string& a, const std::string& b)
{
    std::string out = pattern;
    out.replace(out.find("%s"), 2, a);
    out.replace(out.find("%s"), 2, b);
    return out;
}

// Whether the name is the executable's, but for the case of ASCII letters.
bool sameName(const std::string& name, const std::string& executable)
{
    return std::equal(name.begin(), name.end(), executable.begin(), executable.end(), [](char a, char b) {
        return (a >= 'A' && a <= 'Z' ? char(a - 'A' + 'a') : a) == (b >= 'A' && b <= 'Z' ? char(b - 'A' + 'a') : b);
    });
}

// "Домики (Houses)", or the executable alone where the name is the same.
std::string title(const Facts& f, const Texts& t)
{
    return sameName(t.name, f.executable) ? f.executable : f.executable + " (" + t.name + ")";
}

// ---- --help ----------------------------------------------------------------

// Columns taken on a terminal: one a character, whatever UTF-8 spends on it.
size_t columns(const std::string& s)
{
    return size_t(std::count_if(s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// Words wrapped to `width` columns, the first line after `first` columns of
// indent, the others after `rest`.
std::string wrap(const std::string& text, size_t first, size_t rest, size_t width = 79)
{
    std::string out, line(first, ' ');
    size_t used = first;
    bool empty = true;
    std::stringstream words(text);
    for (std::string w; words >> w;) {
        if (!empty && used + 1 + columns(w) > width) {
            out += line + "\n";
            line = std::string(rest, ' ');
            used = rest;
            empty = true;
        }
        if (!empty) {
            line += ' ';
            ++used;
        }
        line += w;
        used += columns(w);
        empty = false;
    }
    return out + line + "\n";
}

std::string helpBlock(const Block& block, size_t indent)
{
    const size_t textColumn = indent + 22;
    std::string out;
    for (size_t i = 0; i < block.size(); ++i) {
        if (i)
            out += "\n";
        const Paragraph& p = block[i];
        if (!p.isList()) {
            out += wrap(p.text, indent, indent);
            continue;
        }
        for (const Item& item : p.items) {
            if (item.term.empty()) {
                out += wrap("- " + item.text, indent, indent + 2);
            } else if (indent + columns(item.term) + 2 <= textColumn) {
                // The term's line carries the start of the text.
                const std::string head = std::string(indent, ' ') + item.term +
                                         std::string(textColumn - indent - columns(item.term), ' ');
                out += head + wrap(item.text, textColumn, textColumn).substr(textColumn);
            } else {
                out += std::string(indent, ' ') + item.term + "\n" + wrap(item.text, textColumn, textColumn);
            }
        }
    }
    return out;
}

std::string helpText(const Facts& f, const Texts& t, const Words& w)
{
    std::string out = wrap(title(f, t) + " — " + t.summary, 0, 2) + "\n";
    out += std::string(w.usageLine) + ": " + f.executable + " [--help | --version]\n\n";
    out += helpBlock(t.description, 0) + "\n";
    out += std::string(w.howTo) + ":\n" + helpBlock(t.usage, 2) + "\n";
    out += std::string(w.picture) + ":\n" + helpBlock(t.picture, 2) + "\n";
    out += std::string(w.keyboard) + ":\n" + helpBlock(t.keyboard, 2) + "\n";
    out += std::string(w.environment) + ":\n" + helpBlock(t.environment, 2) + "\n";
    out += std::string(w.options) + ":\n" + helpBlock(t.options, 2) + "\n";
    out += wrap(format(w.more, f.executable, f.homepage), 0, 0);
    return out;
}

std::string versionText(const Facts& f)
{
    return f.executable + " (" + f.package + ") " + f.version + "\n" + "Copyright (c) " + f.copyright + "\n" +
           f.licence + " License\n";
}

std::string cString(const std::string& s)
{
    std::string out = "\"";
    for (char c : s) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '"': out += "\\\""; break;
        case '\n': out += "\\n\"\n    \""; break;
        default: out += c;
        }
    }
    out += "\"";
    return out;
}

std::string cppSource(const Facts& f, const About& a, const std::string& from)
{
    std::string out = "// Made by aboutgen from " + from + "; do not edit.\n";
    out += "#include <rt/programinfo.h>\n\n";
    out += "const rt::ProgramInfo rt::thisProgram = {\n";
    out += "    " + cString(f.id) + ",\n";
    out += "    " + cString(f.executable) + ",\n";
    out += "    " + cString(versionText(f)) + ",\n";
    out += "    " + cString(helpText(f, a.lang.at("en"), english)) + ",\n";
    out += "    " + cString(helpText(f, a.lang.at("ru"), russian)) + ",\n";
    out += "};\n";
    return out;
}

// ---- the manual page --------------------------------------------------------

// Text as roff reads it: backslashes escaped, a leading dot or quote kept
// from being a request, and the dashes of options and negative numbers
// written as minus signs, which is how they are typed.
std::string roff(const std::string& s)
{
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '\\')
            out += "\\e";
        else if (c == '-' && (i == 0 || s[i - 1] == ' ' || s[i - 1] == '-' || s[i - 1] == '(' || s[i - 1] == '['
                              || s[i - 1] == '|' || s[i - 1] == '='))
            out += "\\-";
        else
            out += c;
    }
    if (!out.empty() && (out[0] == '.' || out[0] == '\''))
        out = "\\&" + out;
    return out;
}

std::string manBlock(const Block& block)
{
    std::string out;
    for (const Paragraph& p : block) {
        if (!p.isList()) {
            out += ".PP\n" + roff(p.text) + "\n";
            continue;
        }
        for (const Item& item : p.items) {
            if (item.term.empty())
                out += ".IP \\(bu 2\n" + roff(item.text) + "\n";
            else
                out += ".TP\n.B " + roff(item.term) + "\n" + roff(item.text) + "\n";
        }
        out += ".PP\n";
    }
    // A list that ends a section needs no paragraph after it.
    if (out.size() >= 4 && out.compare(out.size() - 4, 4, ".PP\n") == 0)
        out.erase(out.size() - 4);
    return out;
}

std::string quoted(const std::string& s) { return "\"" + s + "\""; }

std::string manPage(const Facts& f, const Texts& t, const Words& w, const std::string& from)
{
    std::string out = "'\\\" -*- coding: UTF-8 -*-\n";
    out += ".\\\" Made by aboutgen from " + from + "; do not edit.\n";
    out += ".TH " + quoted(f.executable) + " 1 " + quoted(f.date) + " " + quoted(f.package + " " + f.version) + " " +
           quoted(w.manTitle) + "\n";
    out += ".SH " + quoted(w.manName) + "\n" + roff(f.executable) + " \\- " + roff(t.summary) + "\n";
    out += ".SH " + quoted(w.manSynopsis) + "\n.B " + roff(f.executable) + "\n[\\fB\\-\\-help\\fR | \\fB\\-\\-version\\fR]\n";
    out += ".SH " + quoted(w.manDescription) + "\n";
    if (!sameName(t.name, f.executable)) // as --help begins
        out += ".B " + roff(f.executable) + "\n(" + roff(t.name) + ") \\(em " + roff(t.summary) + "\n";
    out += manBlock(t.description);
    out += ".SH " + quoted(w.manUsage) + "\n" + manBlock(t.usage);
    out += ".SH " + quoted(w.manPicture) + "\n" + manBlock(t.picture);
    out += ".SH " + quoted(w.manKeyboard) + "\n" + manBlock(t.keyboard);
    out += ".SH " + quoted(w.manOptions) + "\n" + manBlock(t.options);
    out += ".SH " + quoted(w.manEnvironment) + "\n" + manBlock(t.environment);
    out += ".SH " + quoted(w.manSeeAlso) + "\n";
    for (size_t i = 0; i < f.seeAlso.size(); ++i)
        out += ".BR " + roff(f.seeAlso[i]) + " (1)" + (i + 1 < f.seeAlso.size() ? "," : "") + "\n";
    out += ".PP\n" + roff(w.manHomepage) + "\n.UR " + f.homepage + "\n.UE\n";
    return out;
}

// ---- the AppStream metainfo --------------------------------------------------

std::string xml(const std::string& s)
{
    std::string out;
    for (char c : s) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string lang(const std::string& l) { return l == "en" ? "" : " xml:lang=\"" + l + "\""; }

std::string metainfo(const Facts& f, const About& a, const std::string& from)
{
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out += "<!-- Made by aboutgen from " + xml(from) + "; do not edit. -->\n";
    out += "<component type=\"desktop-application\">\n";
    out += "  <id>" + xml(f.id) + "</id>\n";
    out += "  <metadata_license>" + xml(f.licence) + "</metadata_license>\n";
    out += "  <project_license>" + xml(f.licence) + "</project_license>\n";
    for (const char* l : {"en", "ru"})
        out += "  <name" + lang(l) + ">" + xml(a.lang.at(l).name) + "</name>\n";
    for (const char* l : {"en", "ru"})
        out += "  <summary" + lang(l) + ">" + xml(a.lang.at(l).summary) + "</summary>\n";
    out += "  <description>\n";
    for (const char* l : {"en", "ru"}) {
        for (const Paragraph& p : a.lang.at(l).description)
            out += "    <p" + lang(l) + ">" + xml(p.text) + "</p>\n";
    }
    out += "  </description>\n";
    out += "  <launchable type=\"desktop-id\">" + xml(f.id) + ".desktop</launchable>\n";
    out += "  <categories>\n";
    for (const std::string& c : f.categories)
        out += "    <category>" + xml(c) + "</category>\n";
    out += "  </categories>\n";
    out += "  <url type=\"homepage\">" + xml(f.homepage) + "</url>\n";
    out += "  <screenshots>\n";
    for (size_t i = 0; i < a.screenshots.size(); ++i) {
        const Screenshot& s = a.screenshots[i];
        out += std::string("    <screenshot") + (i == 0 ? " type=\"default\"" : "") + ">\n";
        for (const char* l : {"en", "ru"})
            out += "      <caption" + lang(l) + ">" + xml(s.caption.at(l)) + "</caption>\n";
        out += "      <image>" + xml(f.homepage + "docs/screenshots/" + s.file) + "</image>\n";
        out += "    </screenshot>\n";
    }
    out += "  </screenshots>\n";
    out += "  <provides>\n    <binary>" + xml(f.executable) + "</binary>\n  </provides>\n";
    out += "  <content_rating type=\"oars-1.1\"/>\n";
    out += "  <releases>\n    <release version=\"" + xml(f.version) + "\" date=\"" + xml(f.date) + "\"/>\n  </releases>\n";
    out += "</component>\n";
    return out;
}

// ---- main --------------------------------------------------------------------

void write(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
    if (!out)
        fail("cannot write " + path);
}

std::string baseName(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

} // namespace

int main(int argc, char** argv)
{
    std::map<std::string, std::string> opt;
    Facts f;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a.rfind("--", 0) != 0 || i + 1 >= argc)
            fail("usage: aboutgen --about F --common F --desktop F --id ID --executable NAME --package P "
                 "--version V --date YYYY-MM-DD --copyright C --licence L --homepage URL [--see-also NAME]... "
                 "--cpp OUT --man OUT --man-ru OUT --metainfo OUT");
        const std::string value = argv[++i];
        if (a == "--see-also")
            f.seeAlso.push_back(value);
        else
            opt[a.substr(2)] = value;
    }
    auto need = [&](const char* key) -> std::string {
        auto it = opt.find(key);
        if (it == opt.end() || it->second.empty())
            fail(std::string("no --") + key);
        return it->second;
    };
    f.id = need("id");
    f.executable = need("executable");
    f.package = need("package");
    f.version = need("version");
    f.date = need("date");
    f.copyright = need("copyright");
    f.licence = need("licence");
    f.homepage = need("homepage");
    f.categories = desktopCategories(need("desktop"));
    const std::string aboutPath = need("about");
    const About about = readAll(aboutPath, need("common"));
    const std::string from = baseName(aboutPath);

    write(need("cpp"), cppSource(f, about, from));
    write(need("man"), manPage(f, about.lang.at("en"), english, from));
    write(need("man-ru"), manPage(f, about.lang.at("ru"), russian, from));
    write(need("metainfo"), metainfo(f, about, from));
    return 0;
}
