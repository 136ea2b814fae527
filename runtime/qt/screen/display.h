#pragma once
// The connection to the display: whether it is gone, and watching Qt for
// the moment it finds out. Internal to the run time.

namespace rt::detail {

// Around the making of the application, while it opens its display: what
// Qt and the window system's libraries say meanwhile is held back, and a
// display that cannot be opened ends the process at once with one line
// naming it, status 1, instead of Qt's abort. Once the display is open,
// what was held back is said.
class DisplayOpening {
public:
    explicit DisplayOpening(const char* programName);
    ~DisplayOpening();
    DisplayOpening(const DisplayOpening&) = delete;
    DisplayOpening& operator=(const DisplayOpening&) = delete;
};

// Whether the display the application opened shows colours enough for the
// forms (15 bits a pixel at least: with fewer, a display of 256 colours,
// Qt paints no window at all); when not, one line on stderr names it and
// says so.
bool showsColoursEnough(const char* programName);

// Whether the connection to the display is broken: the X server's, or one
// that Qt has found broken on a thread of its own (Wayland). Cheap: asked
// after every figure, so that an animation stops when its display goes.
bool displayLost();

// Qt warns once when it finds its connection to the display broken, and
// then quits the process behind the program's back. From then on such a
// warning runs `lost` instead, which must not return.
void watchForLostDisplay(void (*lost)());

// Qt cannot start a thread (memory for its stack is not there: an address
// space limit) and may then wait for good for work given to it, deaf to
// closing, stop signals and a display gone. From now on, and while the
// display opens, that warning ends the process at once with one line,
// status 1.
void endWhereThreadsCannotStart(const char* programName);

// From now on Qt's warnings go unsaid: the display is gone, the program
// has said so in its one line, and what Qt finds failing while the forms
// are unloaded adds nothing to it.
void hushDisplayWarnings();

} // namespace rt::detail
