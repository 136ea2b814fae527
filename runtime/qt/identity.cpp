#include "identity.h"

#include <QApplication>
#include <QDirIterator>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QResource>
#include <cmath>

namespace rt {

// Where the build puts a program's icon among its resources, one size a
// file: :/programicon/<size>x<size>/<id>.argb, the pixels as 32-bit ARGB
// words, row by row.
static const char* const iconResources = ":/programicon";

QIcon programIcon(const char* id)
{
    QIcon own;
    QDirIterator it(QString::fromLatin1(iconResources), {QString::fromUtf8(id) + ".argb"}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QByteArray words = QResource(it.next()).uncompressedData();
        const int side = int(std::lround(std::sqrt(double(words.size() / 4))));
        if (side <= 0 || qsizetype(side) * side * 4 != words.size())
            continue; // not a square of pixels: not one the build made
        const QImage image(reinterpret_cast<const uchar*>(words.constData()), side, side, side * 4,
                           QImage::Format_ARGB32);
        own.addPixmap(QPixmap::fromImage(image)); // a copy: the words go
    }
    return own;
}

void presentProgram(const ProgramInfo& info)
{
    QGuiApplication::setDesktopFileName(QString::fromUtf8(info.id));
    QApplication::setWindowIcon(programIcon(info.id));
}

} // namespace rt
