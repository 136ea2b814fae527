// One speed-0 orrery run at a time, on whatever platform Qt runs on, for
// bench/wayland_vs_x11.py: prints "ready" once the form is shown, then for
// each line read runs the animation and prints "run SECONDS", timed until the
// display server or compositor has taken every request. The line "listing"
// opens the program's listing beside the form instead and prints "listing".
#include <rt/program.h>
#include "testing.h"
#include "formwindow.h"
#include "frm1.h" // orrery
#include "lesson/listing.h"

#include <QApplication>
#include <QWindow>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <qpa/qplatformnativeinterface.h>
#include <string>
#include <thread>
#include <wayland-client-core.h>

namespace {

using Clock = std::chrono::steady_clock;

// Every request so far taken by the other side: a round trip.
void settleDisplay()
{
    // What stood last is committed within half a millisecond.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (QGuiApplication::platformName().startsWith("wayland")) {
        auto* d = static_cast<wl_display*>(
            QGuiApplication::platformNativeInterface()->nativeResourceForIntegration("wl_display"));
        wl_display_roundtrip(d);
    } else {
        QGuiApplication::sync();
    }
}

} // namespace

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const auto app = rt::detail::makeApplication(argc, argv); // with the run time's links to the display
    rt::prepareApplication(*app, "orrery");
    frm1& orrery = rt::form<frm1>();
    orrery.Show();
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (Clock::now() < deadline) {
        QWindow* w = orrery.window().windowHandle();
        if (w && w->isExposed())
            break;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    settleDisplay();
    std::printf("ready %s\n", qPrintable(QGuiApplication::platformName()));
    for (std::string line; std::getline(std::cin, line);) {
        if (line == "listing") {
            rt::Listing::show(&orrery.window());
            for (int i = 0; i < 20; ++i)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            std::printf("listing\n");
            continue;
        }
        const auto start = Clock::now();
        orrery.button("cmdStart").click();
        settleDisplay();
        std::printf("run %.4f\n", std::chrono::duration<double>(Clock::now() - start).count());
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    rt::testing::reset(); // the forms go before the application
    return 0;
}
