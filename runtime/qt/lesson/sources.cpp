#include "sources.h"

namespace rt {

namespace {
std::vector<SourceFile>& registered()
{
    static std::vector<SourceFile> files;
    return files;
}
} // namespace

const std::vector<SourceFile>& programSources() { return registered(); }

detail::SourcesRegistration::SourcesRegistration(const SourceFile* files, int count)
{
    registered().assign(files, files + count);
}

} // namespace rt
