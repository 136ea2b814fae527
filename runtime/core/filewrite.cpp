/*
 * Open, write, sync, close and rename run in that order, and the rename happens only if all before
 * it succeeded, so an earlier failure leaves an existing target as it was. The first errno met is
 * the one reported.
 */
#include "filewrite.h"

#include "error.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace rt {

RuntimeError fileWriteError(int e, const std::string& path)
{
    ErrorCode code = ErrorCode::FileAccess;
    switch (e) {
    case EACCES: case EPERM: case EROFS: case ETXTBSY:
        code = ErrorCode::PermissionDenied;
        break;
    case ENOSPC: case EDQUOT: case EFBIG:
        code = ErrorCode::DiskFull;
        break;
    case ENOENT: case ENOTDIR: case ENAMETOOLONG: case EISDIR: case EINVAL: case ELOOP:
        code = ErrorCode::BadFileName;
        break;
    default:
        break;
    }
    return RuntimeError(code, "рисунок не записан в «" + path + "»");
}

namespace {

// Everything written, or the errno of what stopped it.
int writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        // A write may take only part of the bytes; the loop goes on with the rest.
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        bytes.remove_prefix(size_t(n));
    }
    return ::fsync(fd) == 0 || errno == EINVAL ? 0 : errno; // EINVAL: a file that cannot be synced
}

} // namespace

void writeWholeFile(const std::string& path, std::string_view bytes)
{
    // Checked before the suffix is added: "dir/" would otherwise put the temporary inside that
    // directory.
    if (path.empty() || path.back() == '/')
        throw fileWriteError(EISDIR, path);
    const std::string temporary = path + ".part-" + std::to_string(::getpid());
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        // The temporary's name is longer than the target's; report the target's.
        const int e = errno;
        throw fileWriteError(e, path);
    }
    int e = writeAll(fd, bytes);
    // The descriptor is closed even after a failed write, but an earlier error is kept over that
    // of close.
    if (::close(fd) != 0 && e == 0)
        e = errno;
    if (e == 0 && ::rename(temporary.c_str(), path.c_str()) != 0)
        e = errno;
    if (e != 0) {
        ::unlink(temporary.c_str());
        throw fileWriteError(e, path);
    }
}

} // namespace rt
