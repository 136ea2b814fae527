#pragma once
// Where in the program a graphics call stands: its file within the
// program's folder and its line. Every call site gets a small number, the
// same for every call made there, so that a picture can note per pixel
// which line drew it. Internal to the run time.
#include <cstdint>
#include <source_location>
#include <string>
#include <vector>

namespace rt {

using SiteIndex = std::uint16_t; // 0: no line (a cleared pixel, a run time's own drawing)

struct CallSite {
    std::string file; // the name without its folders, as the listing's tab shows it
    unsigned line = 0;
    bool operator==(const CallSite&) const = default;
};

namespace detail {

// The number of the site; the same file and line give the same number,
// whatever the column. When the table is full the site is 0.
SiteIndex siteIndex(const std::source_location& where);
// The site of a number siteIndex gave (index 0: an empty file, line 0).
const CallSite& callSite(SiteIndex index);
// Every number whose site is this line of this file.
std::vector<SiteIndex> sitesAt(const std::string& file, unsigned line);

} // namespace detail
} // namespace rt
