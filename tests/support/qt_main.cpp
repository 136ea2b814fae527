// The main of every in-process test binary: a headless Qt application set up
// as the programs set theirs up, then GoogleTest.
#include "program.h"
#include "surface.h"

#include <QApplication>
#include <cstdlib>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const auto app = rt::detail::makeApplication(argc, argv);
    rt::prepareApplication(*app, "tests");
    rt::Surface::recordCalls(true); // the tests read back what was drawn
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
