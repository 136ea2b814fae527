// The main of every in-process test binary: a headless Qt application set up
// as the programs set theirs up, then GoogleTest.
#include <rt/program.h>
#include "testing.h"
#include <rt/surface.h>

#include <QApplication>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace {

// A home of the test run's own, made afresh and removed at the end: the
// user's folders, settings and caches, the session bus and the data of
// installed packages stay out of every test, on a desktop as in a chroot
// where no home folder exists.
class OwnHome {
public:
    OwnHome()
    {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/inprocess-home-XXXXXX";
        if (!mkdtemp(pattern.data())) {
            perror(pattern.c_str());
            std::exit(1);
        }
        root_ = pattern;
        setenv("HOME", root_.c_str(), 1);
        for (const auto& [variable, folder] : {std::pair{"XDG_CONFIG_HOME", ".config"}, {"XDG_DATA_HOME", ".local/share"},
                                               {"XDG_CACHE_HOME", ".cache"}, {"XDG_STATE_HOME", ".local/state"},
                                               {"XDG_RUNTIME_DIR", "runtime"}, {"XDG_DATA_DIRS", "share"},
                                               {"XDG_CONFIG_DIRS", "etc-xdg"}}) {
            const std::filesystem::path p = root_ / folder;
            std::filesystem::create_directories(p);
            std::filesystem::permissions(p, std::filesystem::perms::owner_all);
            setenv(variable, p.c_str(), 1);
        }
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
    }
    ~OwnHome()
    {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    OwnHome(const OwnHome&) = delete;
    OwnHome& operator=(const OwnHome&) = delete;

private:
    std::filesystem::path root_;
};

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const OwnHome home;
    int status = 0;
    {
        const auto app = rt::detail::makeApplication(argc, argv);
        rt::prepareApplication(*app, "tests");
        rt::testing::watchSurfaces(); // the tests read back what was drawn
        testing::InitGoogleTest(&argc, argv);
        status = RUN_ALL_TESTS();
    }
    return status;
}
