#pragma once
// The page's input as the program takes it: between handlers each input
// does what it says; while a handler holds the program (a run) its drawing
// calls take the page's closes in and drop the rest, and what came in
// during a run that held the program is dropped once it returns, as on
// the desktop. Internal to the web front end.
#include "pageinput.h"

#include <chrono>

namespace rt::web {

// Does what one input says, outside any handler.
void takeIn(const PageInput& in);
// During a run: a close ends the program at the next checkpoint, anything
// else is dropped (a slider moved meanwhile goes back).
void dropDuringRun(const PageInput& in);
// Time spent in the page's dialogs so far.
std::chrono::steady_clock::duration& timeInDialogs();

} // namespace rt::web
