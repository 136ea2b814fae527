// On a real X display (under Xvfb, by on_xvfb.py): an application made
// after another is gone, often at the same address, pushes its figures on
// links of its own, to its own connection, and each shows on its window
// before the drawing call returns. The links of the one gone, and their
// threads, went with it.
#include "formwindow.h"
#include "testing.h"
#include <rt/program.h>
#include <rt/rt.h>

#include <QApplication>
#include <QGuiApplication>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

extern "C" char* XDisplayString(struct _XDisplay*);

using namespace rt;

namespace {

class Sheet : public Form {
public:
    Sheet() : Form(this, layout) {}
    PictureBox& pic = picture("pic");

private:
    static const Layout<Sheet> layout;
};

const Layout<Sheet> Sheet::layout = {
    {"Sheet", kind::form, "Sheet", 600, 600, 3600, 3600},
    {"pic", kind::pictureBox, "", 150, 150, 3060, 3060, {.backColor = Blue, .fillStyle = FillStyle::Solid}},
};

// The pixel at (x, y) of the window, 0x00RRGGBB, read on a connection of
// the test's own (a depth of 24).
uint32_t pixelOf(xcb_connection_t* c, xcb_window_t window, int x, int y)
{
    uint32_t p = 0xFFFFFFFF;
    xcb_get_image_reply_t* r = xcb_get_image_reply(
        c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, window, int16_t(x), int16_t(y), 1, 1, ~0u), nullptr);
    if (r && xcb_get_image_data_length(r) >= 4)
        std::memcpy(&p, xcb_get_image_data(r), 4);
    std::free(r);
    return p & 0xFFFFFF;
}

// The names of the threads of this process.
std::vector<std::string> threads()
{
    std::vector<std::string> names;
    if (DIR* d = opendir("/proc/self/task")) {
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.') {
                std::ifstream comm(std::string("/proc/self/task/") + e->d_name + "/comm");
                std::string name;
                std::getline(comm, name);
                names.push_back(name);
            }
        closedir(d);
    }
    return names;
}

#if defined(__SANITIZE_THREAD__)
constexpr int kSanitizerThreads = 1; // its background thread
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
constexpr int kSanitizerThreads = 1;
#else
constexpr int kSanitizerThreads = 0;
#endif
#else
constexpr int kSanitizerThreads = 0;
#endif

int argc = 1;
char name[] = "relaunch_test";
char* argv[] = {name, nullptr};

// One application's life: a form shown, figures drawn, each checked on the
// window at once, the forms unloaded, the application gone.
void oneApplication(int round, const QApplication** at)
{
    const auto app = detail::makeApplication(argc, argv);
    *at = app.get();
    if (QGuiApplication::platformName() != "xcb")
        GTEST_SKIP() << "needs an X display (QT_QPA_PLATFORM=xcb)";
    auto* x11 = app->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* mine = xcb_connect(XDisplayString(x11->display()), nullptr);
    ASSERT_FALSE(xcb_connection_has_error(mine));
    {
        Sheet f;
        f.Show();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!(f.window().windowHandle() && f.window().windowHandle()->isExposed())
               && std::chrono::steady_clock::now() < deadline)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        ASSERT_TRUE(f.window().windowHandle()->isExposed()) << "round " << round << ": the window never showed";
        const Canvas& canvas = f.pic.canvas();
        const xcb_window_t window = xcb_window_t(canvas.window()->winId());
        const QPoint middle = canvas.mapTo(canvas.window(), QPoint(canvas.width() / 2, canvas.height() / 2))
                              * int(canvas.ratio());
        f.pic.Scale({-10, 10}, {10, -10});
        // The first figure may find the window's place not yet settled (a
        // loaded machine: its layout still coming), and be shown once events
        // run; from then on each figure is on the window when its call returns.
        f.pic.Line({-10, 10}, {10, -10}, Black, BoxFilled);
        for (const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
             pixelOf(mine, window, middle.x(), middle.y()) != 0 && std::chrono::steady_clock::now() < until;)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        ASSERT_EQ(pixelOf(mine, window, middle.x(), middle.y()), 0u) << "round " << round << ": no figure ever shown";
        const Color colours[] = {Red, Green, Yellow, White};
        for (const Color c : colours) {
            f.pic.Line({-10, 10}, {10, -10}, c, BoxFilled);
            uint32_t seen = 0;
            for (int attempt = 0; attempt < 20 && seen != (rt::testing::rgb(c) & 0xFFFFFF); ++attempt)
                seen = pixelOf(mine, window, middle.x(), middle.y());
            ASSERT_EQ(seen, rt::testing::rgb(c) & 0xFFFFFF) << "round " << round << ": the window lacks the figure";
        }
        rt::testing::reset();
    }
    xcb_disconnect(mine);
}

TEST(Relaunch, EachApplicationPushesOnLinksOfItsOwnAndTheirThreadsGoWithIt)
{
    const QApplication* first = nullptr;
    int sameAddress = 0;
    for (int round = 0; round < 4; ++round) {
        const QApplication* at = nullptr;
        oneApplication(round, &at);
        if (HasFatalFailure() || IsSkipped())
            return;
        sameAddress += round > 0 && at == first;
        if (round == 0)
            first = at;
        // Qt names its threads (its D-Bus one stays for the process); ours
        // bear the program's name, as the main thread and ThreadSanitizer's
        // own do.
        const std::vector<std::string> left = threads();
        EXPECT_EQ(std::count(left.begin(), left.end(), std::string(name)), 1 + kSanitizerThreads)
            << "round " << round << ": threads of the run time outlive the application: "
            << ::testing::PrintToString(left);
    }
    RecordProperty("rounds_at_the_first_address", sameAddress);
}

} // namespace
