#pragma once
// Folders and file systems of a test's own, for the failures a disk gives:
// a folder removed with everything in it when the test ends, and, where the
// test may (as root), a small tmpfs mounted on it, full or read-only, in a
// mount namespace of the test process's own so that nothing outside ever
// sees it and nothing is left mounted should the test die. Pure POSIX and
// Linux, no Qt.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sched.h>
#include <sstream>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace scratch {

class Folder {
public:
    Folder()
    {
        std::string t = "/tmp/scratch-XXXXXX";
        if (char* made = ::mkdtemp(t.data()))
            path_ = made;
    }
    ~Folder()
    {
#ifndef __EMSCRIPTEN__
        if (mounted_)
            ::umount2(path_.c_str(), MNT_DETACH);
#endif
        if (!path_.empty())
            std::system(("rm -rf '" + path_ + "'").c_str());
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

    // Mounts a tmpfs of this many bytes on the folder: "" when done, else
    // why it could not be.
    std::string mountTmpfs(size_t bytes)
    {
#ifdef __EMSCRIPTEN__
        (void)bytes;
        return "WebAssembly has no file systems to mount";
#else
        if (::geteuid() != 0)
            return "mounting a file system needs root";
        static const std::string ownNamespace = [] {
            if (::unshare(CLONE_NEWNS) != 0)
                return std::string("no mount namespace of our own: ") + std::strerror(errno);
            // In a chroot "/" is a folder, not a mount point, and cannot be
            // made private: a tmpfs mounted then could show outside, so
            // none is.
            if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
                return errno == EINVAL ? std::string("mounts cannot be made private: / is not a mount point (a chroot)")
                                       : std::string("mounts cannot be made private: ") + std::strerror(errno);
            return std::string();
        }();
        if (!ownNamespace.empty())
            return ownNamespace;
        const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
        if (::mount("tmpfs", path_.c_str(), "tmpfs", 0, options.c_str()) != 0)
            return std::string("no tmpfs here: ") + std::strerror(errno);
        mounted_ = true;
        return "";
#endif
    }
    // The mounted tmpfs read-only from now on.
    bool makeReadOnly()
    {
#ifdef __EMSCRIPTEN__
        return false;
#else
        return mounted_ && ::mount(nullptr, path_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
#endif
    }

private:
    std::string path_;
    [[maybe_unused]] bool mounted_ = false; // never in WebAssembly
};

inline void put(const std::string& path, const std::string& bytes, mode_t mode = 0644)
{
    std::ofstream(path, std::ios::binary) << bytes;
    ::chmod(path.c_str(), mode);
}

inline std::string contents(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace scratch
