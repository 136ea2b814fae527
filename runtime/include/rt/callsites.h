#pragma once
// Where in the program a graphics call stands: its file within the
// program's folder and its line. Every call site gets a small number, the
// same for every call made there, so that a picture can note per pixel
// which line drew it. Internal to the run time.
#include <cstdint>
#include <string>
#include <vector>
#if __has_include(<source_location>)
#include <source_location>
#endif

namespace rt {

// The place of a call, filled in where the call stands when it is a
// defaulted parameter. The standard library's where it has one; where it
// does not (clang 14 over GNU's library 12, as the fuzzers are built), the
// same from the compiler's builtins, which both compilers evaluate at the
// call site of a defaulted parameter.
#if defined(__cpp_lib_source_location)
using SourcePlace = std::source_location;
#else
class SourcePlace {
public:
#if __has_builtin(__builtin_COLUMN)
    static constexpr SourcePlace current(const char* file = __builtin_FILE(), unsigned line = __builtin_LINE(),
                                         unsigned column = __builtin_COLUMN()) noexcept
#else
    static constexpr SourcePlace current(const char* file = __builtin_FILE(), unsigned line = __builtin_LINE(),
                                         unsigned column = 0) noexcept
#endif
    {
        SourcePlace p;
        p.file_ = file;
        p.line_ = line;
        p.column_ = column;
        return p;
    }
    constexpr const char* file_name() const noexcept { return file_; }
    constexpr unsigned line() const noexcept { return line_; }
    constexpr unsigned column() const noexcept { return column_; }

private:
    const char* file_ = "";
    unsigned line_ = 0, column_ = 0;
};
#endif

using SiteIndex = std::uint16_t; // 0: no line (a cleared pixel, a run time's own drawing)

struct CallSite {
    std::string file; // the name without its folders, as the listing's tab shows it
    unsigned line = 0;
    bool operator==(const CallSite&) const = default;
};

namespace detail {

// The number of the site; the same file and line give the same number,
// whatever the column. When the table is full the site is 0.
SiteIndex siteIndex(const SourcePlace& where);
// The site of a number siteIndex gave (index 0: an empty file, line 0).
const CallSite& callSite(SiteIndex index);
// Every number whose site is this line of this file.
std::vector<SiteIndex> sitesAt(const std::string& file, unsigned line);

} // namespace detail
} // namespace rt
