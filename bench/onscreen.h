#pragma once
// What the X benchmarks share: a form shown and settled on the display, and
// one run of the orrery timed to the X server's taking every request.
#include <rt/form.h>
#include "formwindow.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QWindow>
#include <chrono>

namespace bench {

using Clock = std::chrono::steady_clock;

inline double seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

// Lets the window system show the form and Qt paint it.
inline void showAndSettle(rt::Form& f)
{
    f.Show();
    QWindow* w = f.window().windowHandle();
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while ((!w || !w->isExposed()) && Clock::now() < deadline) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        w = f.window().windowHandle();
    }
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QGuiApplication::sync();
}

// One click on "Пуск", timed until the X server has taken every request.
inline double timedRun(rt::Form& f)
{
    const auto start = Clock::now();
    f.button("cmdStart").click();
    QGuiApplication::sync(); // a round trip: the server has drawn it all
    return seconds(start);
}

} // namespace bench
