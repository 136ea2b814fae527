#include "identity.h"

#include <QApplication>
#include <QDirIterator>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QResource>
#include <QWidget>
#include <cmath>

namespace rt {

// Where the build puts a program's icon among its resources, one size a
// file: :/programicon/<size>x<size>/<id>.argb, the pixels as 32-bit ARGB
// words, row by row.
static const char* const iconResources = ":/programicon";

QIcon programIcon(const char* id)
{
    QIcon own;
    const QString file = QLatin1Char('/') + QString::fromUtf8(id) + QLatin1String(".argb");
    // One folder a size; a plain walk, no pattern to compile.
    QDirIterator sizes(QString::fromLatin1(iconResources), QDir::Dirs | QDir::NoDotAndDotDot);
    while (sizes.hasNext()) {
        const QResource resource(sizes.next() + file);
        if (!resource.isValid())
            continue;
        const QByteArray words = resource.uncompressedData();
        const int side = int(std::lround(std::sqrt(double(words.size() / 4))));
        if (side <= 0 || qsizetype(side) * side * 4 != words.size())
            continue; // not a square of pixels: not one the build made
        const QImage image(reinterpret_cast<const uchar*>(words.constData()), side, side, side * 4,
                           QImage::Format_ARGB32);
        // Kept as they are, unpremultiplied: the window system takes icons
        // so, and Qt then sends them without converting each size twice.
        own.addPixmap(QPixmap::fromImage(image, Qt::NoFormatConversion)); // a copy: the words go
    }
    return own;
}

namespace {

// Never destroyed: no destructor that runs at exit reaches Qt.
QIcon& icon()
{
    static QIcon* kept = new QIcon;
    return *kept;
}

bool applicationHasIcon = false;

} // namespace

void presentProgram(const ProgramInfo& info)
{
    QGuiApplication::setDesktopFileName(QString::fromUtf8(info.id));
    icon() = programIcon(info.id);
    applicationHasIcon = false;
}

void markWithProgramIcon(QWidget& window)
{
    if (!icon().isNull())
        window.setWindowIcon(icon());
}

void giveApplicationProgramIcon()
{
    if (applicationHasIcon || icon().isNull())
        return;
    applicationHasIcon = true;
    QApplication::setWindowIcon(icon());
}

} // namespace rt
