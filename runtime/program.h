#pragma once
// Starting a program: the desktop application, the startup form, the event loop.
#include "form.h"

namespace rt {

namespace detail {
int run(int argc, char** argv, const char* programName, Form& (*startup)());
template <class F>
Form& startupForm() { return form<F>(); }
}

// Shows the default instance of F and runs until the program ends.
template <class F>
int run(int argc, char** argv, const char* programName)
{
    return detail::run(argc, argv, programName, &detail::startupForm<F>);
}

} // namespace rt
