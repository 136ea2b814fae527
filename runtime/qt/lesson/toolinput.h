#pragma once
// Input that belongs to the lesson and the picture tools: the listing's
// window, the drawing surfaces, the tools' keys. A held handler lets it
// through (duringrun.h). Internal to the run time.
#include <QKeyCombination>

class QObject;
class QWidget;

namespace rt {

inline constexpr const char* kListingShortcut = "F4";

namespace detail {

// The listing's window or anything in it.
bool isLessonWindow(const QObject* o);
void markLessonWindow(QWidget* window);
// A drawing surface or the frame of a picture box.
bool isPictureSurface(const QObject* o);
// A key of the picture tools or the listing's key.
bool isToolKey(QKeyCombination key);

} // namespace detail
} // namespace rt
