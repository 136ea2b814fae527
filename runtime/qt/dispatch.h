#pragma once
// Running one of the program's handlers (dispatch, rt/program.h) is the
// same on every front end; what a lost display means is each front end's
// own. No toolkit in it; internal to the run time.

namespace rt::detail {

// The front end's: the display is gone. Says so, unloads the forms and
// ends the process with status 1.
[[noreturn]] void loseDisplay();

} // namespace rt::detail
