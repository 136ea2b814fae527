#include "picturefile.h"

#include "canvas.h"
#include "desktop.h"
#include "filewrite.h"

#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QImageWriter>
#include <QPointer>
#include <QScreen>
#include <QStandardPaths>
#include <algorithm>
#include <cctype>
#include <cmath>

namespace rt {

QImage pictureOf(Canvas& canvas)
{
    QImage picture = canvas.constImage().copy(); // a snapshot: later drawing leaves it alone
    const QScreen* screen = canvas.screen();
    const double dpi = (screen ? screen->logicalDotsPerInch() : 96.0) * canvas.ratio();
    const int perMetre = int(std::lround(dpi / 0.0254));
    picture.setDotsPerMeterX(perMetre);
    picture.setDotsPerMeterY(perMetre);
    picture.setDevicePixelRatio(1); // the file has no ratio, only its dots per inch
    return picture;
}

namespace {

std::string lowerExtension(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return "";
    std::string e = path.substr(dot + 1);
    std::transform(e.begin(), e.end(), e.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return e;
}

const char* writerFormat(PictureFormat f)
{
    switch (f) {
    case PictureFormat::Jpeg: return "jpeg";
    case PictureFormat::Bmp: return "bmp";
    case PictureFormat::Png: break;
    }
    return "png";
}

} // namespace

PictureFormat formatOf(const std::string& path)
{
    const std::string e = lowerExtension(path);
    if (e == "jpg" || e == "jpeg")
        return PictureFormat::Jpeg;
    if (e == "bmp")
        return PictureFormat::Bmp;
    return PictureFormat::Png;
}

std::string withPictureSuffix(const std::string& path)
{
    const std::string e = lowerExtension(path);
    if (e == "png" || e == "jpg" || e == "jpeg" || e == "bmp")
        return path;
    return path + ".png";
}

std::string defaultPictureName(const std::string& program, QDate date, const char* extension)
{
    return program + "-" + date.toString(Qt::ISODate).toStdString() + "." + extension;
}

std::string picturesFolder()
{
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (!pictures.isEmpty() && QDir(pictures).exists())
        return pictures.toStdString();
    return QDir::homePath().toStdString();
}

void savePicture(Canvas& canvas, const std::string& path)
{
    const QImage picture = pictureOf(canvas);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, writerFormat(formatOf(path)));
    if (formatOf(path) == PictureFormat::Jpeg)
        writer.setQuality(95);
    if (!writer.write(picture))
        throw RuntimeError(ErrorCode::FileAccess, "рисунок не записан в «" + path + "»");
    writeWholeFile(path, std::string_view(bytes.constData(), size_t(bytes.size())));
}

std::optional<std::string> askAndSave(Canvas& canvas, QWidget* form)
{
    const QPointer<QWidget> parent = form;
    const std::string program = QCoreApplication::applicationName().toStdString();
    QFileDialog dialog(parent, QString::fromUtf8("Сохранить рисунок"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    const QStringList filters = {QString::fromUtf8("Рисунок PNG (*.png)"), QString::fromUtf8("Рисунок JPEG (*.jpg *.jpeg)"),
                                 QString::fromUtf8("Рисунок BMP (*.bmp)")};
    dialog.setNameFilters(filters);
    dialog.setDefaultSuffix("png");
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog, filters](const QString& f) {
        dialog.setDefaultSuffix(f == filters[1] ? "jpg" : f == filters[2] ? "bmp" : "png");
    });
    dialog.setDirectory(QString::fromStdString(picturesFolder()));
    dialog.selectFile(QString::fromStdString(defaultPictureName(program, QDate::currentDate(), "png")));
    const bool accepted = detail::execModal(dialog) == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
    if (parent && parent->isVisible())
        parent->activateWindow(); // the keyboard back to the form, also without a window manager
    if (!accepted)
        return std::nullopt;
    const std::string path = withPictureSuffix(dialog.selectedFiles().front().toStdString());
    try {
        savePicture(canvas, path);
    } catch (const RuntimeError& e) {
        desktop().reportError(e);
        return std::nullopt;
    }
    return path;
}

void copyPicture(Canvas& canvas)
{
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setImage(pictureOf(canvas));
}

} // namespace rt
