#pragma once
// What a program asks of the desktop: input boxes, and the box in which
// run-time errors are reported.
#include <rt/error.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

class QAction;
class QDialog;
class QMenu;
class QPoint;
class QWidget;

namespace rt {

// Asks in a modal box; returns the typed text, or empty text on Cancel.
std::string InputBox(std::string_view prompt, std::string_view title);

// The desktop behind InputBox and the error report. The real one shows Qt
// dialogs; tests put a scripted one in its place.
class Desktop {
public:
    virtual ~Desktop() = default;
    // The typed text, or nothing on Cancel.
    virtual std::optional<std::string> inputBox(std::string_view prompt, std::string_view title) = 0;
    virtual void reportError(const RuntimeError& error) = 0;
};

Desktop& desktop();
void setDesktop(Desktop* d); // nullptr restores the real one

// The text that the error report shows, in one place.
std::string errorReportText(const RuntimeError& error);
std::string errorReportTitle();

// How long the user has spent in the desktop's modal dialogs so far: time
// spent answering, not time a handler held the program.
std::chrono::steady_clock::duration timeInDialogs();

namespace detail {
// Every modal thing the run time opens goes through these two: an input
// box, an error box, the save and print dialogs, the picture menu. They
// live on the stack of the code that waits for them, parented to a form's
// window; while they are open they are known here, so that the window's
// end never destroys them (below). The time they are open is the user's.
int execModal(QDialog& dialog);
// The action chosen, or null.
QAction* execMenu(QMenu& menu, const QPoint& globalPos);
// A form's window is going away under dialogs or menus that it holds open:
// each is cancelled and let go, so that it is never destroyed with the
// window, only by the code that waits for it.
void releaseDialogsOf(QWidget* window);
// The program ends: every dialog and menu open is cancelled, so that the
// code waiting for them goes on to its end.
void cancelDialogs();
} // namespace detail

} // namespace rt
