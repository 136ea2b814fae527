#pragma once
// The program: which forms are loaded, the default instances, running a
// handler as every Click runs, and the end of the program.
#include <rt/ending.h>

#include <functional>
#include <memory>
#include <string_view>
#include <typeindex>

class QApplication;

namespace rt {

struct ProgramInfo;

// What the program knows of a loaded form. Form is the one kind there is.
class LoadedForm {
public:
    virtual ~LoadedForm();
    virtual bool isVisible() const = 0;
    virtual void Hide() = 0;
    // Takes the form off the screen as the program ends; not the user's close.
    virtual void closeForEnd() = 0;

protected:
    LoadedForm();
    // The user closed the form's window: it is unloaded, and when no form
    // is visible any more the program ends.
    void closedByUser();
};

// Runs a handler as the run time runs every Click: whatever it throws stops
// the handler and is reported as a run-time error, naming the control whose
// handler it is (none for the startup), and the program goes on; End ends
// the program.
void dispatch(const std::function<void()>& handler, std::string_view control = {});

// Ends the program from inside a handler: every form closes and the
// process exits.
[[noreturn]] void End();

// Ends the program from outside a handler, with the status the process
// exits with. However the program ends, its forms are unloaded the same
// way: every window off the screen at once, then each form destroyed,
// newest first, while the application still exists.
void endProgram(int status = 0);

// Sets up the Qt application the way every program wants it: Russian
// dialogs, the program's name, no quitting behind the run time's back.
void prepareApplication(QApplication& app, const char* programName);

// Runs the program: its command line, the application, the startup form
// shown by showStartup, the event loop, and every form unloaded before the
// application goes. Without info the command line is left to Qt alone and
// the program has no desktop entry or icon of its own. It ends with End or
// the last form closed (status 0), a stop signal (SIGTERM, SIGINT: 128 + its
// number), or the display gone (1, after one line on stderr).
int run(int argc, char** argv, const char* programName, const ProgramInfo* info, void (*showStartup)());

namespace detail {
// The application the run time runs in: a QApplication whose events may
// run out of memory without ending the process (error 7 instead).
std::unique_ptr<QApplication> makeApplication(int& argc, char** argv);
// The default instance of a form class, made by make at its first use.
LoadedForm& defaultInstance(std::type_index type, std::unique_ptr<LoadedForm> (*make)());
bool hasDefaultInstance(std::type_index type);
// Destroys every form at once, as the end of the program does; also used
// by tests.
void unloadAll();
} // namespace detail

} // namespace rt
