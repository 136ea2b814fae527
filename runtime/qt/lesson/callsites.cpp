#include "rt/callsites.h"

#include <array>
#include <map>
#include <utility>

namespace rt::detail {

namespace {

struct Table {
    std::vector<CallSite> sites{CallSite{}};
    std::map<std::pair<std::string, unsigned>, SiteIndex> byLine;
};

Table& table()
{
    static Table t;
    return t;
}

// Seen lately, by where the compiler put the call: a loop's few calls are
// found again without building their file's name.
struct Seen {
    const char* file = nullptr;
    unsigned line = 0;
    unsigned column = 0;
    SiteIndex index = 0;
};
std::array<Seen, 64> seen;

std::string baseName(const char* path)
{
    std::string s(path);
    const auto slash = s.find_last_of('/');
    return slash == std::string::npos ? s : s.substr(slash + 1);
}

} // namespace

SiteIndex siteIndex(const SourcePlace& where)
{
    const unsigned line = where.line(), column = where.column();
    Seen& slot = seen[(line * 7 + column) % seen.size()];
    if (slot.file == where.file_name() && slot.line == line && slot.column == column)
        return slot.index;
    Table& t = table();
    auto key = std::make_pair(baseName(where.file_name()), line);
    SiteIndex index = 0;
    if (auto it = t.byLine.find(key); it != t.byLine.end())
        index = it->second;
    else if (t.sites.size() <= 0xFFFF) {
        index = SiteIndex(t.sites.size());
        t.sites.push_back({key.first, line});
        t.byLine.emplace(std::move(key), index);
    }
    slot = {where.file_name(), line, column, index};
    return index;
}

const CallSite& callSite(SiteIndex index)
{
    const Table& t = table();
    return index < t.sites.size() ? t.sites[index] : t.sites.front();
}

std::vector<SiteIndex> sitesAt(const std::string& file, unsigned line)
{
    const Table& t = table();
    if (auto it = t.byLine.find({file, line}); it != t.byLine.end())
        return {it->second};
    return {};
}

} // namespace rt::detail
