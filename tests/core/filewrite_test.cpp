// Writing a file whole or not at all: what a name may be, what a replaced
// file keeps, what is refused, that the temporary file is always a new one
// of our own, and what a full or read-only file system does.
#include <rt/error.h>
#include "filewrite.h"
#include "scratchfs.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <set>
#include <sys/stat.h>
#include <vector>

using namespace rt;
using scratch::contents;
using scratch::put;

namespace {

// The names in a folder, "." and ".." left out.
std::set<std::string> names(const std::string& folder)
{
    std::set<std::string> found;
    if (DIR* d = ::opendir(folder.c_str())) {
        while (const dirent* e = ::readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                found.insert(e->d_name);
        ::closedir(d);
    }
    return found;
}

// The error number writing bytes to path raises, or 0.
int errorOf(const std::string& path, const std::string& bytes)
{
    try {
        writeWholeFile(path, bytes);
        return 0;
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.detail(), "рисунок не записан в «" + path + "»");
        return e.number();
    }
}

struct stat statOf(const std::string& path)
{
    struct stat s = {};
    EXPECT_EQ(::lstat(path.c_str(), &s), 0) << path;
    return s;
}

const int badName = 52, diskFull = 61, denied = 70;

// What Emscripten's file system leaves out, in WebAssembly under node: hard
// links, and a umask that new files are given (its umask() keeps a number).
#ifdef __EMSCRIPTEN__
constexpr bool hardLinksAndUmask = false;
#else
constexpr bool hardLinksAndUmask = true;
#endif

} // namespace

TEST(FileWrite, NamesAndFoldersThatCannotHoldAFile)
{
    scratch::Folder dir;
    put(dir / "plain", "x");
    struct Case {
        std::string path;
        int error;
    };
    const std::vector<Case> cases = {
        {dir / "plain/рисунок.png", badName},          // a file is no folder
        {dir / "нет-папки/рисунок.png", badName},
        {dir / (std::string(252, 'a') + ".png"), badName}, // 256 bytes: too long a name
        {dir.path(), badName},                           // a folder is no file
        {dir.path() + "/", badName},
        {"", badName},
    };
    for (const Case& c : cases)
        EXPECT_EQ(errorOf(c.path, "png"), c.error) << c.path;
    EXPECT_EQ(names(dir.path()), std::set<std::string>{"plain"}) << "nothing left behind";
}

TEST(FileWrite, TheLongestLegalNameSavesAndTheTemporaryNameIsShortAndGone)
{
    scratch::Folder dir;
    const std::string name = std::string(246, 'n') + ".png"; // 250 bytes of the 255 a name may have
    EXPECT_EQ(errorOf(dir / name, "picture"), 0);
    EXPECT_EQ(contents(dir / name), "picture");
    EXPECT_EQ(names(dir.path()), std::set<std::string>{name});
    const std::string temporary = detail::randomTemporaryNames()();
    EXPECT_LE(temporary.size(), 24u);
    EXPECT_EQ(temporary.front(), '.') << "hidden";
    EXPECT_NE(temporary, detail::randomTemporaryNames()());
}

TEST(FileWrite, AReplacedFileKeepsItsModeAndOwner)
{
    scratch::Folder dir;
    for (mode_t mode : {0600, 0640, 0604, 0664, 0700}) {
        const std::string path = dir / ("m" + std::to_string(mode));
        put(path, "old", mode);
        ASSERT_EQ(errorOf(path, "new"), 0);
        EXPECT_EQ(contents(path), "new");
        EXPECT_EQ(statOf(path).st_mode & 07777, mode) << std::oct << mode;
    }
    if (hardLinksAndUmask) {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ASSERT_EQ(errorOf(dir / "fresh.png", "new"), 0);
        EXPECT_EQ(statOf(dir / "fresh.png").st_mode & 0777, 0666 & ~mask) << "a new file as the umask says";
    }

    if (::geteuid() != 0) {
        GTEST_SKIP() << "keeping another user's ownership needs root";
    }
    put(dir / "theirs.png", "old", 0640);
    ASSERT_EQ(::chown((dir / "theirs.png").c_str(), 4321, 4322), 0);
    ASSERT_EQ(errorOf(dir / "theirs.png", "new"), 0);
    EXPECT_EQ(statOf(dir / "theirs.png").st_uid, 4321u);
    EXPECT_EQ(statOf(dir / "theirs.png").st_gid, 4322u);
}

TEST(FileWrite, AReadOnlyFileIsRefusedAndKept)
{
    scratch::Folder dir;
    for (mode_t mode : {0444, 0400, 0000}) {
        const std::string path = dir / ("ro" + std::to_string(mode));
        put(path, "old", mode);
        EXPECT_EQ(errorOf(path, "new"), denied) << std::oct << mode;
        EXPECT_EQ(contents(path), "old");
        EXPECT_EQ(statOf(path).st_mode & 07777, mode);
    }
    EXPECT_EQ(names(dir.path()).size(), 3u) << "nothing left behind";
}

TEST(FileWrite, TheNameIsReplacedNeverWrittenThrough)
{
    scratch::Folder dir;
    // A second hard link keeps the old bytes: the name written gets the new ones.
    if (hardLinksAndUmask) {
        put(dir / "a.png", "old");
        ASSERT_EQ(::link((dir / "a.png").c_str(), (dir / "b.png").c_str()), 0);
        ASSERT_EQ(errorOf(dir / "a.png", "new"), 0);
        EXPECT_EQ(contents(dir / "a.png"), "new");
        EXPECT_EQ(contents(dir / "b.png"), "old");
        EXPECT_EQ(statOf(dir / "a.png").st_nlink, 1u);
    }
    // A symbolic link of that name becomes the file; what it pointed at stays.
    put(dir / "victim", "kept");
    ASSERT_EQ(::symlink((dir / "victim").c_str(), (dir / "link.png").c_str()), 0);
    ASSERT_EQ(errorOf(dir / "link.png", "new"), 0);
    EXPECT_TRUE(S_ISREG(statOf(dir / "link.png").st_mode));
    EXPECT_EQ(contents(dir / "link.png"), "new");
    EXPECT_EQ(contents(dir / "victim"), "kept");
}

TEST(FileWrite, TheTemporaryIsAlwaysANewFileNeverALinkFollowed)
{
    // The first names tried are taken: a link planted to another file, a
    // dangling link, a file. Each is passed over untouched.
    scratch::Folder dir;
    put(dir / "victim", "kept");
    put(dir / ".taken", "kept too");
    ASSERT_EQ(::symlink((dir / "victim").c_str(), (dir / ".planted").c_str()), 0);
    ASSERT_EQ(::symlink((dir / "nowhere").c_str(), (dir / ".dangling").c_str()), 0);
    std::vector<std::string> tried;
    const std::vector<std::string> offered = {".planted", ".dangling", ".taken", ".free"};
    detail::writeWholeFile(dir / "out.png", "new", [&] {
        tried.push_back(offered.at(tried.size()));
        return tried.back();
    });
    EXPECT_EQ(tried, offered);
    EXPECT_EQ(contents(dir / "out.png"), "new");
    EXPECT_EQ(contents(dir / "victim"), "kept");
    EXPECT_EQ(contents(dir / ".taken"), "kept too");
    EXPECT_EQ(names(dir.path()), (std::set<std::string>{"out.png", "victim", ".taken", ".planted", ".dangling"}));
    EXPECT_FALSE(S_ISREG(statOf(dir / ".dangling").st_mode)) << "nothing made through the dangling link";
}

TEST(FileWrite, AFullOrReadOnlyFileSystemLeavesEverythingAsItWas)
{
    scratch::Folder dir;
    if (const std::string why = dir.mountTmpfs(64 * 1024); !why.empty())
        GTEST_SKIP() << why;
    put(dir / "old.png", "old");
    const std::string big(256 * 1024, 'x');
    EXPECT_EQ(errorOf(dir / "old.png", big), diskFull);
    EXPECT_EQ(errorOf(dir / "new.png", big), diskFull);
    EXPECT_EQ(contents(dir / "old.png"), "old");
    EXPECT_EQ(names(dir.path()), std::set<std::string>{"old.png"});

    ASSERT_TRUE(dir.makeReadOnly());
    EXPECT_EQ(errorOf(dir / "old.png", "new"), denied);
    EXPECT_EQ(errorOf(dir / "new.png", "new"), denied);
    EXPECT_EQ(contents(dir / "old.png"), "old");
}
