#pragma once
// How the desktop knows a running program: the desktop entry it belongs to
// (on Wayland, its app id) and the icon every one of its windows carries.
#include "rt/programinfo.h"

class QIcon;

namespace rt {

// Sets both for the whole application; after QApplication exists.
void presentProgram(const ProgramInfo& info);

// The program's icon: the PNGs the build rendered and compiled into the
// program, the same that it installs into the icon theme. The theme is not
// asked: reading it costs a start-up several milliseconds, and on Wayland
// the desktop finds the icon there by the app id anyway.
QIcon programIcon(const char* id);

} // namespace rt
