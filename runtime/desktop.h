#pragma once
// What a program asks of the desktop: input boxes, the end of the program,
// and the one place where run-time errors are reported.
#include "error.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace rt {

// Asks in a modal box; returns the typed text, or empty text on Cancel.
std::string InputBox(std::string_view prompt, std::string_view title);

// Ends the program at once: every form closes and the process exits.
[[noreturn]] void End();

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

// Runs a handler as the run time runs every Click: a run-time error stops the
// handler and is reported, the program goes on; End ends the program.
void dispatch(const std::function<void()>& handler);

// Ends the program from outside a handler.
void endProgram();
bool programEnded();

} // namespace rt
