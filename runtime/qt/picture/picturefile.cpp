#include "picture/picturefile.h"

#include "canvas.h"
#include "errorreport.h"
#include "rt/desktop.h"
#include "filewrite.h"

#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QFileInfo>
#include <QImageWriter>
#include <QMessageBox>
#include <QPointer>
#include <QSettings>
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

std::string defaultPictureName(const std::string& program, QDate date, const char* extension, int n)
{
    std::string name = program + "-" + date.toString(Qt::ISODate).toStdString();
    if (n > 1)
        name += '-' + std::to_string(n);
    return name + "." + extension;
}

std::string freePictureName(const std::string& folder, const std::string& program, QDate date, const char* extension)
{
    const QDir dir(QString::fromStdString(folder));
    for (int n = 1;; ++n) {
        const std::string name = defaultPictureName(program, date, extension, n);
        if (!QFileInfo::exists(dir.filePath(QString::fromStdString(name))) || n == 10000)
            return name;
    }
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

namespace {

// What the save dialog remembers from one opening to the next, while the
// program runs: its folder and its look. Qt's own memory of it would be a
// settings file in the user's home.
struct SaveDialogMemory {
    QString folder;
    QByteArray look;
};

// Qt's file dialog keeps its state in the user's settings file; this
// program has no settings, so that file is put where none can be made (no
// folder can be under /dev/null) and nothing is read from or written to
// the user's disk. The dialog's state is kept in memory instead.
void keepSettingsOffTheDisk()
{
    static const bool done = [] {
        for (QSettings::Format f : {QSettings::NativeFormat, QSettings::IniFormat})
            QSettings::setPath(f, QSettings::UserScope, QStringLiteral("/dev/null/no-settings"));
        return true;
    }();
    (void)done;
}

SaveDialogMemory& saveDialogMemory()
{
    keepSettingsOffTheDisk();
    static auto* memory = new SaveDialogMemory;
    return *memory;
}

// Asks whether the file of this name is to be replaced; no unless the user says yes.
bool replaceAllowed(const std::string& path, QWidget* parent)
{
    const QString name = QFileInfo(QString::fromStdString(path)).fileName();
    QMessageBox box(QMessageBox::Question, QString::fromUtf8("Сохранить рисунок"),
                    QString::fromUtf8("Файл «%1» уже есть. Заменить его?").arg(name),
                    QMessageBox::Yes | QMessageBox::No, parent);
    box.setDefaultButton(QMessageBox::No);
    return detail::execModal(box) == QMessageBox::Yes;
}

} // namespace

std::optional<std::string> askAndSave(Canvas& canvas, QWidget* form)
{
    const QPointer<QWidget> parent = form;
    const std::string program = QCoreApplication::applicationName().toStdString();
    SaveDialogMemory& memory = saveDialogMemory();
    const QString folder = !memory.folder.isEmpty() && QDir(memory.folder).exists()
                               ? memory.folder
                               : QString::fromStdString(picturesFolder());
    QFileDialog dialog(parent, QString::fromUtf8("Сохранить рисунок"));
    dialog.setOption(QFileDialog::DontUseNativeDialog); // a desktop's own dialog keeps files of its own
    dialog.setOption(QFileDialog::DontConfirmOverwrite); // asked below, about the name written
    if (!memory.look.isEmpty())
        dialog.restoreState(memory.look);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    const QStringList filters = {QString::fromUtf8("Рисунок PNG (*.png)"), QString::fromUtf8("Рисунок JPEG (*.jpg *.jpeg)"),
                                 QString::fromUtf8("Рисунок BMP (*.bmp)")};
    dialog.setNameFilters(filters);
    dialog.setDefaultSuffix("png");
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog, filters](const QString& f) {
        dialog.setDefaultSuffix(f == filters[1] ? "jpg" : f == filters[2] ? "bmp" : "png");
    });
    dialog.setDirectory(folder);
    dialog.selectFile(QString::fromStdString(freePictureName(folder.toStdString(), program, QDate::currentDate(), "png")));
    std::string path;
    for (;;) {
        const bool accepted = detail::execModal(dialog) == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
        if (!parent) // the form went meanwhile: nothing to save, nobody to tell
            return std::nullopt;
        memory.look = dialog.saveState();
        if (!accepted) {
            if (parent->isVisible())
                parent->activateWindow(); // the keyboard back to the form, also without a window manager
            return std::nullopt;
        }
        path = withPictureSuffix(dialog.selectedFiles().front().toStdString());
        if (!QFileInfo::exists(QString::fromStdString(path)) || replaceAllowed(path, &dialog))
            break;
        if (!parent)
            return std::nullopt;
    }
    if (parent->isVisible())
        parent->activateWindow();
    try {
        savePicture(canvas, path);
    } catch (const RuntimeError& e) {
        detail::reportOutsideHandler(e);
        return std::nullopt;
    }
    memory.folder = QFileInfo(QString::fromStdString(path)).absolutePath();
    return path;
}

void copyPicture(Canvas& canvas)
{
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setImage(pictureOf(canvas));
}

} // namespace rt
