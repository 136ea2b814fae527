#pragma once
// Which desktop answers InputBox and shows the error reports: the front
// end's own, unless a test has set another (setDesktop). No toolkit in it;
// internal to the run time.
#include "rt/desktop.h"

namespace rt::detail {

// The front end's: its real desktop, made at first use.
Desktop& realDesktop();

} // namespace rt::detail
