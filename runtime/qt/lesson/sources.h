#pragma once
// The program's own source files, as it was built from them: the build
// embeds every file of the program's folder (embedsources.cmake) and
// registers them here before main runs. Internal to the run time.
#include <string_view>
#include <vector>

namespace rt {

struct SourceFile {
    std::string_view name; // within the program's folder
    std::string_view text;
};

// In the folder's order; empty for code built without a program's folder.
const std::vector<SourceFile>& programSources();

namespace detail {
struct SourcesRegistration {
    SourcesRegistration(const SourceFile* files, int count);
};
} // namespace detail

} // namespace rt
