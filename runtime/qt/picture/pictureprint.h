#pragma once
// A surface's picture on paper: centred on the printable area and fitted
// to it with its aspect kept, blown up by whole pixels first so that it
// stays crisp, on a page turned the way that gives the larger picture.
// Printed to a PDF file, the document is made in memory and written whole
// or not at all, as a saved picture is. Internal to the run time.
#include <QImage>

class QPrinter;
class QWidget;

namespace rt {

class Canvas;

// The most pixels the blown-up picture may have: a whole page at a
// printer's full resolution would take gigabytes.
inline constexpr long long maxPrintPixels = 24'000'000;

// Turns the printer's page upright or sideways, whichever gives a picture
// of this size the larger print; upright when both give the same.
void turnPageFor(QSize picture, QPrinter& printer);

// Prints picture on one page of printer. A failure is a RuntimeError: for
// a file, why it could not be written (and the file is as it was).
void printPictureOn(const QImage& picture, QPrinter& printer);
// The same, false instead of the error.
bool printPicture(const QImage& picture, QPrinter& printer);

// Qt's print dialog (printing to a PDF file needs no printer), then the
// picture; a failure goes to the error box. Whether it printed.
bool askAndPrint(Canvas& canvas, QWidget* parent);

} // namespace rt
