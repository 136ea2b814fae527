#pragma once
// What the program does while a handler holds it (a run). It takes no
// input: what the user types, clicks or presses meanwhile is dropped, at
// the handler's drawing calls and once it returns, so that none of it
// starts work of its own. What the window system tells it still comes in
// at the drawing calls: a close request ends the program there, and what
// another window uncovered on a form is repaired. Once a handler has held
// the program half a second, the pointer over its windows shows that it is
// busy, until the handler returns. Internal to the run time.
#include <chrono>
#include <functional>

class QEvent;
class QObject;

namespace rt::detail {

// Around the outermost handler that dispatch runs.
class Run {
public:
    Run();
    ~Run();
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;
    // How long the handler has held the program so far, the time the user
    // spent answering its dialogs not counted.
    std::chrono::steady_clock::duration held() const;

private:
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::duration dialogsBefore_;
};

// Called at every drawing call: inside a run, takes in what the window
// system has for the program now and then, its input dropped but for the
// keys it hears (below); the listing's window takes its input all the same.
void atDrawingCall();

// The keys a running handler hears (F5 and F10: lesson/lessonkeys.h, which
// installs them with the first form): while a run drops input they see
// every event first, and one they take goes no further.
using RunKeys = bool (*)(const QObject* watched, const QEvent* event);
void hearDuringRun(RunKeys keys);

// After a handler that held the program: the input made since is dropped.
void dropInputMadeMeanwhile();

// Holds a running handler where it is until `until` or while stillHeld()
// says so (a pause, a slow speed's wait), taking every event meanwhile
// without using the processor between them. Input is dropped as during a
// run, except what reaches the listing, the picture tools (the menu on a
// surface, their keys, the pointer over a surface) and F5 and F10. Returns
// false when nothing can be held here (no window system).
bool holdRun(std::chrono::steady_clock::time_point until, const std::function<bool()>& stillHeld);

} // namespace rt::detail
