// Qt painting a canvas: a paint region of several rectangles (a widget
// over part of the canvas) copies the picture without starting threads.
#include "canvas.h"

#include <QApplication>
#include <QThreadPool>
#include <QWidget>
#include <dirent.h>
#include <gtest/gtest.h>

using namespace rt;

namespace {

int threadsOfProcess()
{
    int n = 0;
    if (DIR* d = opendir("/proc/self/task")) {
        while (const dirent* e = readdir(d))
            n += e->d_name[0] != '.';
        closedir(d);
    }
    return n;
}

TEST(CanvasPaint, RegionOfSeveralRectanglesStartsNoThread)
{
    QWidget window;
    window.resize(400, 400);
    auto* canvas = new Canvas(&window, Retention::Lost);
    canvas->setGeometry(window.rect());
    canvas->lower();
    auto* cover = new QWidget(&window); // opaque: the canvas's region goes round it
    cover->setAutoFillBackground(true);
    cover->setGeometry(100, 100, 200, 200);
    window.show();
    QApplication::processEvents();

    QThreadPool* pool = QThreadPool::globalInstance();
    ASSERT_NE(pool, nullptr);
    pool->waitForDone(); // the threads that earlier paints started are gone
    const int before = threadsOfProcess();
    canvas->repaint();
    EXPECT_EQ(threadsOfProcess(), before);
}

} // namespace
