#pragma once
// How the desktop knows a running program: the desktop entry it belongs to
// (on Wayland, its app id) and the icon every one of its windows carries.
#include "rt/programinfo.h"

class QIcon;
class QWidget;

namespace rt {

// Sets the desktop entry for the whole application and makes the icon;
// after QApplication exists.
void presentProgram(const ProgramInfo& info);

// A form's window carries the icon as its own. Qt sends a window's icon to
// the window system once for the window's own and once more for the
// application's if that is set already when the window is made: so the
// application gets it only once the first form is on the screen, or
// before any dialog or menu opens, whichever comes first.
void markWithProgramIcon(QWidget& window);
void giveApplicationProgramIcon();

// The program's icon: the PNGs the build rendered and compiled into the
// program, the same that it installs into the icon theme. The theme is not
// asked: reading it costs a start-up several milliseconds, and on Wayland
// the desktop finds the icon there by the app id anyway.
QIcon programIcon(const char* id);

} // namespace rt
