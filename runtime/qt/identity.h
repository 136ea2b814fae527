#pragma once
// How the desktop knows a running program: the desktop entry it belongs to
// (on Wayland, its app id) and the icon every one of its windows carries.
#include "programinfo.h"

class QIcon;

namespace rt {

// Sets both for the whole application; after QApplication exists.
void presentProgram(const ProgramInfo& info);

// The program's icon: the icon theme's of that name where one is
// installed, else the PNGs the build rendered and compiled into the program.
QIcon programIcon(const char* id);

} // namespace rt
