#pragma once
// Which forms are loaded, the default instances, and the end of the
// program. Internal to the run time.

namespace rt {
class Form;

namespace detail {
void registerForm(Form* f);
void unregisterForm(Form* f);
// The user closed the form's window: it is unloaded, and when no form is
// visible any more the program ends.
void formClosedByUser(Form* f);
// Destroys every form at once; used when the program ends.
void unloadAll();

// Thrown by End() to leave the running handler; dispatch catches it.
struct EndRequest {};
} // namespace detail
} // namespace rt
