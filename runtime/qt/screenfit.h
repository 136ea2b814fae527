#pragma once
// A form's window opens wholly on the screen that shows it: inside that
// screen's free area (without the desktop's panels), moved in from a place
// that would put any part of it off there, or at the area's top left when
// the window is larger than the area. Internal to the run time.

class QWidget;

namespace rt {

// Called just before the window is shown; a window shown already stays
// where it is. A window that has a place of its own (its stored one, or
// where it was before it was hidden) is moved in from it where need be;
// one that the desktop is to place keeps that, unless it is larger than
// the area. The size of the desktop's frame around the window is known
// only once the window is shown: the first moves and resizes after the
// showing fit the window again, with it.
void fitOnScreen(QWidget& window);

} // namespace rt
