#pragma once
// The one route by which a run-time error reaches the user, from wherever
// it arose: the end of a handler it stopped (dispatch), and the places where
// no handler runs (a picture the memory was not there for, a picture the
// menu could not save or print, memory that ran out in an event). Each is
// shown in the desktop's error box (desktop.h) while the program has not
// ended, and the program goes on. Reporting needs memory too: when even
// that runs out, one line on stderr says what happened. Internal to the run
// time; the drawing rooms reach it without reaching the program's life.
#include "rt/error.h"

#include <exception>
#include <string_view>

namespace rt::detail {

void reportOutsideHandler(const RuntimeError& error);

// Error 7 where memory ran out with no handler to tell.
void reportOutOfMemory();

// Whatever stopped a handler, reported as the run-time error it amounts
// to, naming the control whose handler it was (none: empty): a run-time
// error as it is, running out of memory as error 7, anything else as an
// internal error (51) that quotes what it said of itself.
void reportStoppedHandler(std::exception_ptr thrown, std::string_view control);

} // namespace rt::detail
