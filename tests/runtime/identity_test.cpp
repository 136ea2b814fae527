// How the desktop comes to know the program: its desktop entry and its icon.
#include "identity.h"

#include <QApplication>
#include <QGuiApplication>
#include <QIcon>
#include <gtest/gtest.h>

using namespace rt;

namespace {

const ProgramInfo info = {"org.example.test.program", "Программа", "v\n", "help\n", "справка\n"};

TEST(Identity, DesktopEntryAndIcon)
{
    const QString desktopBefore = QGuiApplication::desktopFileName();
    const QIcon iconBefore = QApplication::windowIcon();
    presentProgram(info);
    EXPECT_EQ(QGuiApplication::desktopFileName().toStdString(), info.id);
    // A test binary has no icon compiled in.
    EXPECT_TRUE(programIcon(info.id).isNull());
    QGuiApplication::setDesktopFileName(desktopBefore);
    QApplication::setWindowIcon(iconBefore);
}

} // namespace
