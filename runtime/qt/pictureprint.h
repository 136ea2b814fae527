#pragma once
// A surface's picture on paper: centred on the printable area and fitted
// to it with its aspect kept, blown up by whole pixels first so that it
// stays crisp. Internal to the run time.
#include <QImage>

class QPrinter;
class QWidget;

namespace rt {

class Canvas;

// The most pixels the blown-up picture may have: a whole page at a
// printer's full resolution would take gigabytes.
inline constexpr long long maxPrintPixels = 24'000'000;

// Prints picture on one page of printer. False when the printer could not
// be started (for a file, when it cannot be written).
bool printPicture(const QImage& picture, QPrinter& printer);

// Qt's print dialog (printing to a PDF file needs no printer), then the
// picture; a failure goes to the error box. Whether it printed.
bool askAndPrint(Canvas& canvas, QWidget* parent);

} // namespace rt
