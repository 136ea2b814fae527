#pragma once
// Writing a whole file or nothing: the bytes go to a temporary file beside
// the target, which takes the target's name only once all of them are
// written. A failure is a run-time error whose description says why
// (a bad name, no permission, a full disk) and whose detail gives the path.
// Pure C++ on POSIX.
#include "error.h"

#include <string>
#include <string_view>

namespace rt {

void writeWholeFile(const std::string& path, std::string_view bytes);

// The run-time error for a file that could not be written, by errno.
RuntimeError fileWriteError(int errnoValue, const std::string& path);

} // namespace rt
