#pragma once
// The program's lines that a surface's recorded graphics calls came from,
// and the embedded text of a line, for tables of call sites.
#include <rt/callsites.h>
#include "lesson/sources.h"
#include "testing.h"
#include <rt/surface.h>

#include <ostream>
#include <string>
#include <vector>

namespace rt::testing {

struct Site {
    std::string file;
    unsigned line;
    bool operator==(const Site&) const = default;
};

inline std::vector<Site> sitesOf(const Surface& s)
{
    std::vector<Site> out;
    for (const GraphicsCall& c : rt::testing::calls(s)) {
        const CallSite& where = detail::callSite(c.site);
        out.push_back({where.file, where.line});
    }
    return out;
}

// Line `line` (from 1) of the embedded file, or "" when there is none.
inline std::string sourceLine(const std::string& file, unsigned line)
{
    for (const SourceFile& f : programSources()) {
        if (f.name != file)
            continue;
        std::string_view rest = f.text;
        for (unsigned i = 1; i < line; ++i) {
            const size_t end = rest.find('\n');
            if (end == std::string_view::npos)
                return {};
            rest.remove_prefix(end + 1);
        }
        return std::string(rest.substr(0, rest.find('\n')));
    }
    return {};
}

// Each site is at the line of the embedded file that holds its text.
struct SiteRow {
    Site site;
    std::string text; // a part of that line
};

// The sites of a list as runs of the same site: (site, how many in a row).
struct SiteRun {
    Site site;
    int count;
    bool operator==(const SiteRun&) const = default;
};
inline std::vector<SiteRun> runsOf(const std::vector<Site>& sites)
{
    std::vector<SiteRun> out;
    for (const Site& s : sites)
        if (!out.empty() && out.back().site == s)
            ++out.back().count;
        else
            out.push_back({s, 1});
    return out;
}
// `times` times the runs one after another.
inline std::vector<SiteRun> repeated(const std::vector<SiteRun>& runs, int times)
{
    std::vector<SiteRun> out;
    for (int i = 0; i < times; ++i)
        out.insert(out.end(), runs.begin(), runs.end());
    return out;
}
inline std::vector<SiteRun> joined(std::vector<std::vector<SiteRun>> parts)
{
    std::vector<SiteRun> out;
    for (auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

inline std::ostream& operator<<(std::ostream& o, const SiteRun& r) { return o << r.site.file << ":" << r.site.line << "×" << r.count; }

inline std::ostream& operator<<(std::ostream& o, const Site& s) { return o << s.file << ":" << s.line; }

} // namespace rt::testing
