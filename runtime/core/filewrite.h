#pragma once
// Writing a whole file or nothing: the bytes go to a temporary file of our
// own beside the target, created anew (never an existing file, never
// through a link), which takes the target's name only once all of them are
// written and synced. A file replaced keeps its permissions and, where the
// process may give it, its owner; a file nobody may write is refused, as is
// one this process may not write. The name is replaced, never written
// through: a second hard link of the old file keeps the old bytes, and a
// symbolic link of that name becomes the new file (its target untouched).
// A failure is a run-time error whose description says why (a bad name, no
// permission, a full disk) and whose detail gives the path; the target and
// its folder are then as they were. Pure C++ on POSIX.
#include "rt/error.h"

#include <functional>
#include <string>
#include <string_view>

namespace rt {

void writeWholeFile(const std::string& path, std::string_view bytes);

// The run-time error for a file that could not be written, by errno.
RuntimeError fileWriteError(int errnoValue, const std::string& path);

namespace detail {
// The names tried for the temporary file, one a call: short, hidden, made
// up here. Tests give their own to show what a taken name does.
using TemporaryNames = std::function<std::string()>;
TemporaryNames randomTemporaryNames();
void writeWholeFile(const std::string& path, std::string_view bytes, const TemporaryNames& names);
} // namespace detail

} // namespace rt
