#include "pictureprint.h"

#include "canvas.h"
#include "desktop.h"
#include "pagefit.h"
#include "picturefile.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QPainter>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <algorithm>
#include <cmath>

namespace rt {

bool printPicture(const QImage& picture, QPrinter& printer)
{
    QPainter p;
    if (!p.begin(&printer))
        return false;
    const QRectF page = printer.pageRect(QPrinter::DevicePixel);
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
    return p.end();
}

bool askAndPrint(Canvas& canvas, QWidget* form)
{
    const QPointer<QWidget> parent = form;
    const QImage picture = pictureOf(canvas); // as it is when asked, whatever happens meanwhile
    const std::string program = QCoreApplication::applicationName().toStdString();
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QString::fromStdString(program));
    printer.setOutputFileName(QDir(QString::fromStdString(picturesFolder()))
                                  .filePath(QString::fromStdString(defaultPictureName(program, QDate::currentDate(), "pdf"))));
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(QString::fromUtf8("Печать рисунка"));
    dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
    const bool accepted = detail::execModal(dialog) == QDialog::Accepted;
    if (parent && parent->isVisible())
        parent->activateWindow();
    if (!accepted)
        return false;
    if (!printPicture(picture, printer)) {
        const std::string file = printer.outputFileName().toStdString();
        desktop().reportError(RuntimeError(ErrorCode::FileAccess,
                                           file.empty() ? "рисунок не напечатан" : "рисунок не записан в «" + file + "»"));
        return false;
    }
    return true;
}

} // namespace rt
