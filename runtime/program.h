#pragma once
// Starting a program: the desktop application, the startup form, the event loop.
#include "form.h"

namespace rt {

namespace detail {
int run(int argc, char** argv, const char* programName, const char* desktopId, Form& (*startup)());
template <class F>
Form& startupForm() { return form<F>(); }
}

// Shows the default instance of F and runs until the program ends. The
// build names each program's desktop entry in DRAWING_DESKTOP_ID.
template <class F>
int run(int argc, char** argv, const char* programName)
{
#ifdef DRAWING_DESKTOP_ID
    const char* desktopId = DRAWING_DESKTOP_ID;
#else
    const char* desktopId = nullptr;
#endif
    return detail::run(argc, argv, programName, desktopId, &detail::startupForm<F>);
}

} // namespace rt
