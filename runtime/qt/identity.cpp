#include "identity.h"

#include <QApplication>
#include <QDirIterator>
#include <QGuiApplication>
#include <QIcon>

namespace rt {

// Where the build puts a program's rendered icons among its resources:
// :/programicon/<size>x<size>/apps/<id>.png.
static const char* const iconResources = ":/programicon";

QIcon programIcon(const char* id)
{
    QIcon own;
    QDirIterator it(QString::fromLatin1(iconResources), {QString::fromUtf8(id) + ".png"}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        own.addFile(it.next());
    return own;
}

void presentProgram(const ProgramInfo& info)
{
    QGuiApplication::setDesktopFileName(QString::fromUtf8(info.id));
    QApplication::setWindowIcon(programIcon(info.id));
}

} // namespace rt
