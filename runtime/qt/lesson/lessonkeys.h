#pragma once
// The keys of the stepping: F5 and F10 act on it wherever they are
// pressed, also while a handler runs. (F4, the listing's key, is a picture
// command of every form: picturemenu.h.) Internal to the run time.
class QEvent;
class QObject;

namespace rt::detail {

// F5 or F10 pressed: acts on the stepping, once a press however many
// objects the press passes through, and says it was one.
bool takeSteppingKey(const QObject* watched, const QEvent* event);
// Outside a run and in one: installed with the first form.
void hearSteppingKeys();

} // namespace rt::detail
