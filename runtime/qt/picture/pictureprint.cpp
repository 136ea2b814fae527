#include "picture/pictureprint.h"

#include "canvas.h"
#include "errorreport.h"
#include "rt/desktop.h"
#include "filewrite.h"
#include "pagefit.h"
#include "picture/picturefile.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <algorithm>
#include <cmath>

namespace rt {

namespace {

// The picture on the page whose printable area p paints, its size given.
void paint(const QImage& picture, QPainter& p, QSizeF page)
{
    const PageFit fit = fitToPage(picture.width(), picture.height(), page.width(), page.height());
    // Whole pixels first, nearest neighbour, as far as memory allows; the
    // rest of the way (less than one more multiple) smoothly.
    const long long area = std::max<long long>(1, (long long)picture.width() * picture.height());
    const int factor = std::max(1, std::min(fit.factor, int(std::sqrt(double(maxPrintPixels) / area))));
    QImage big = picture;
    big.setDevicePixelRatio(1);
    if (factor > 1)
        big = big.scaled(picture.width() * factor, picture.height() * factor, Qt::IgnoreAspectRatio,
                         Qt::FastTransformation);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    p.drawImage(QRectF(fit.x, fit.y, fit.width, fit.height), big);
}

double printedWidth(QSize picture, const QPageLayout& layout, int resolution)
{
    const QRect area = layout.paintRectPixels(resolution);
    return fitToPage(picture.width(), picture.height(), area.width(), area.height()).width;
}

} // namespace

void turnPageFor(QSize picture, QPrinter& printer)
{
    QPageLayout upright = printer.pageLayout(), sideways = printer.pageLayout();
    upright.setOrientation(QPageLayout::Portrait);
    sideways.setOrientation(QPageLayout::Landscape);
    const int dpi = printer.resolution();
    const bool turn = printedWidth(picture, sideways, dpi) > printedWidth(picture, upright, dpi) + 1e-6;
    printer.setPageOrientation(turn ? QPageLayout::Landscape : QPageLayout::Portrait);
}

void printPictureOn(const QImage& picture, QPrinter& printer)
{
    const QString file = printer.outputFileName();
    if (printer.outputFormat() != QPrinter::PdfFormat || file.isEmpty()) {
        QPainter p;
        if (!p.begin(&printer))
            throw RuntimeError(ErrorCode::FileAccess, "рисунок не напечатан");
        paint(picture, p, printer.pageRect(QPrinter::DevicePixel).size());
        if (!p.end())
            throw RuntimeError(ErrorCode::FileAccess, "рисунок не напечатан");
        return;
    }
    // The document in memory, as the printer would have written it, then
    // the file whole.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter pdf(&buffer);
        pdf.setResolution(printer.resolution());
        pdf.setPageLayout(printer.pageLayout());
        pdf.setTitle(printer.docName());
        pdf.setCreator(printer.creator());
        QPainter p;
        if (!p.begin(&pdf))
            throw RuntimeError(ErrorCode::OutOfMemory, "");
        paint(picture, p, pdf.pageLayout().paintRectPixels(pdf.resolution()).size());
        p.end();
    }
    writeWholeFile(file.toStdString(), std::string_view(bytes.constData(), size_t(bytes.size())));
}

bool printPicture(const QImage& picture, QPrinter& printer)
{
    try {
        printPictureOn(picture, printer);
        return true;
    } catch (const RuntimeError&) {
        return false;
    }
}

bool askAndPrint(Canvas& canvas, QWidget* form)
{
    const QPointer<QWidget> parent = form;
    const QImage picture = pictureOf(canvas); // as it is when asked, whatever happens meanwhile
    const std::string program = QCoreApplication::applicationName().toStdString();
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QString::fromStdString(program));
    const std::string folder = picturesFolder();
    printer.setOutputFileName(QDir(QString::fromStdString(folder))
                                  .filePath(QString::fromStdString(freePictureName(folder, program, QDate::currentDate(), "pdf"))));
    turnPageFor(picture.size(), printer); // shown so in the dialog, where the user may turn it back
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(QString::fromUtf8("Печать рисунка"));
    dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
    const bool accepted = detail::execModal(dialog) == QDialog::Accepted;
    if (parent && parent->isVisible())
        parent->activateWindow();
    if (!accepted)
        return false;
    try {
        printPictureOn(picture, printer);
    } catch (const RuntimeError& e) {
        detail::reportOutsideHandler(e);
        return false;
    }
    return true;
}

} // namespace rt
