#include "filewrite.h"

#include "rt/error.h"

#include <cerrno>
#include <fcntl.h>
#include <random>
#include <string>
#include <sys/random.h>
#include <sys/stat.h>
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

// Everything written and synced, or the errno of what stopped it.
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

// A descriptor closed when it goes.
struct Fd {
    int fd = -1;
    ~Fd()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

} // namespace

namespace detail {

// Fills raw with the system's random bytes: false when it has none yet.
static bool systemRandom(unsigned char* raw, size_t size)
{
#ifdef __EMSCRIPTEN__
    // No getrandom() in WebAssembly: getentropy() draws on the page's or
    // node's own generator.
    return ::getentropy(raw, size) == 0;
#else
    return ::getrandom(raw, size, GRND_NONBLOCK) == ssize_t(size);
#endif
}

TemporaryNames randomTemporaryNames()
{
    return [] {
        static const char digits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
        unsigned char raw[10];
        if (!systemRandom(raw, sizeof raw)) {
            static std::mt19937_64 fallback(std::random_device{}() ^ std::uint64_t(::getpid()));
            for (unsigned char& c : raw)
                c = static_cast<unsigned char>(fallback());
        }
        std::string name = ".picture-";
        for (unsigned char c : raw)
            name += digits[c % 36];
        return name;
    };
}

void writeWholeFile(const std::string& path, std::string_view bytes, const TemporaryNames& names)
{
    if (path.empty() || path.back() == '/')
        throw fileWriteError(EISDIR, path);
    const size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);

    // Every step below names its file within this one folder.
    Fd dir{::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (dir.fd < 0)
        throw fileWriteError(errno, path);

    // What the name holds now, not followed if it is a link.
    struct stat old = {};
    bool replacing = false;
    if (::fstatat(dir.fd, name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISDIR(old.st_mode))
            throw fileWriteError(EISDIR, path);
        if (S_ISREG(old.st_mode)) {
            replacing = true;
            // Read-only for everyone, or not ours to write: refused.
            if ((old.st_mode & 0222) == 0 || ::faccessat(dir.fd, name.c_str(), W_OK, AT_EACCESS) != 0)
                throw fileWriteError(EACCES, path);
        } else if (!S_ISLNK(old.st_mode)) {
            throw fileWriteError(EINVAL, path); // a device, a pipe, a socket: no picture file
        }
    } else if (errno != ENOENT) {
        throw fileWriteError(errno, path);
    }

    // A new file of our own: an existing name is never opened, a link never followed.
    std::string temporary;
    Fd out;
    for (int attempt = 0; attempt < 100 && out.fd < 0; ++attempt) {
        temporary = names();
        out.fd = ::openat(dir.fd, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (out.fd < 0 && errno != EEXIST)
            throw fileWriteError(errno, path);
    }
    if (out.fd < 0)
        throw fileWriteError(EEXIST, path);

    int e = 0;
    if (replacing) {
        // The owner first (a change of owner may clear mode bits), where we may.
        if (::fchown(out.fd, old.st_uid, old.st_gid) != 0 && ::fchown(out.fd, uid_t(-1), old.st_gid) != 0) {
            // not ours to give: the new file is then the writer's own
        }
        if (::fchmod(out.fd, old.st_mode & 0777) != 0)
            e = errno;
    }
    if (e == 0)
        e = writeAll(out.fd, bytes);
    const int fd = out.fd;
    out.fd = -1;
    if (::close(fd) != 0 && e == 0)
        e = errno;
    if (e == 0 && ::renameat(dir.fd, temporary.c_str(), dir.fd, name.c_str()) != 0)
        e = errno;
    if (e != 0) {
        ::unlinkat(dir.fd, temporary.c_str(), 0);
        throw fileWriteError(e, path);
    }
    ::fsync(dir.fd); // the new name on the disk too
}

} // namespace detail

void writeWholeFile(const std::string& path, std::string_view bytes)
{
    static const detail::TemporaryNames names = detail::randomTemporaryNames();
    detail::writeWholeFile(path, bytes, names);
}

} // namespace rt
