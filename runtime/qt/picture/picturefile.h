#pragma once
// A surface's picture as a file and on the clipboard: its own image (never
// a screen grab), at the device resolution with the screen's dots per inch
// times the device pixel ratio stored, so that at ratio 1 it is the picture
// pixel for pixel and at ratio 2 the crisp device image at the same size on
// paper. Internal to the run time.
#include <QDate>
#include <QImage>
#include <optional>
#include <string>

class QWidget;

namespace rt {

class Canvas;

// The picture as saved, copied and printed.
QImage pictureOf(Canvas& canvas);

enum class PictureFormat { Png, Jpeg, Bmp };
// By the name's extension; PNG for any other.
PictureFormat formatOf(const std::string& path);
// The name as typed, with ".png" added unless it ends in .png, .jpg,
// .jpeg or .bmp (in any case).
std::string withPictureSuffix(const std::string& path);
// "<program>-<YYYY-MM-DD>" plus the extension; with a number n > 1,
// "<program>-<YYYY-MM-DD>-<n>" plus the extension.
std::string defaultPictureName(const std::string& program, QDate date, const char* extension, int n = 1);
// The first of those names, n = 1, 2, 3, …, that folder has no file of.
std::string freePictureName(const std::string& folder, const std::string& program, QDate date, const char* extension);
// The user's Pictures folder, else the home folder.
std::string picturesFolder();

// Writes the picture to path, whole or not at all; a failure is a
// RuntimeError whose detail gives the path, and nothing else changes.
void savePicture(Canvas& canvas, const std::string& path);

// Asks in Qt's save dialog (in the Pictures folder, or the folder saved
// to last, the first free default name proposed, PNG unless another type
// is chosen or typed) and saves there; a file of the name that will be
// written, its suffix added, is replaced only after a question. A failure
// goes to the error box. The name saved to, if any. What the dialog
// remembers (its folder, its look) is kept in memory only.
std::optional<std::string> askAndSave(Canvas& canvas, QWidget* parent);

// The picture on the desktop's clipboard.
void copyPicture(Canvas& canvas);

} // namespace rt
