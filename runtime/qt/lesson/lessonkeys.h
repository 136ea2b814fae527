#pragma once
// The keys of the lesson and what they reach: F5 and F10 act on the
// stepping wherever they are pressed, also while a handler runs; F4 opens
// the listing, a picture command of every form (picturemenu.h). Internal to
// the run time.
#include <QKeyCombination>

class QEvent;
class QObject;
class QWidget;

namespace rt::detail {

// F5 or F10 pressed: acts on the stepping, once a press however many
// objects the press passes through, and says it was one.
bool takeSteppingKey(const QObject* watched, const QEvent* event);
// Outside a run too: installed with the first form.
void hearSteppingKeys();

// The listing's window or anything in it.
bool isLessonWindow(const QObject* o);
void markLessonWindow(QWidget* window);
// A drawing surface or the frame of a picture box.
bool isPictureSurface(const QObject* o);
// A key of the picture tools or the listing's key.
bool isToolKey(QKeyCombination key);

} // namespace rt::detail
