#include "rt/program.h"

#include "inputflow.h"
#include "dispatch.h"
#include "errorreport.h"
#include "loadedforms.h"
#include "pageforms.h"
#include "pageinput.h"
#include "rt/form.h"
#include "duringrun.h"

#include <emscripten/emscripten.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <utility>
#include <vector>

namespace rt {

namespace web {
void nameProgram(const char* name); // desktop.cpp
}

namespace {

// Unloaded forms, destroyed between handlers. Never destroyed itself.
std::vector<std::unique_ptr<LoadedForm>>& buried()
{
    static auto* b = new std::vector<std::unique_ptr<LoadedForm>>;
    return *b;
}

} // namespace

std::vector<Form*> web::allForms()
{
    std::vector<Form*> out;
    for (LoadedForm* f : detail::loadedForms().forms)
        if (auto* form = dynamic_cast<Form*>(f))
            out.push_back(form);
    return out;
}

namespace detail {

void buryForm(std::unique_ptr<LoadedForm> f)
{
    f->closeForEnd();
    buried().push_back(std::move(f));
}

void destroyBuriedForms() { buried().clear(); }

// A page has no display to lose; should one be reported, the program ends
// as it would on the desktop.
[[noreturn]] void loseDisplay()
{
    markEnded(1);
    unloadAll();
    std::_Exit(1);
}

} // namespace detail

void endProgram(int status)
{
    detail::markEnded(status);
    detail::buryAllForms();
}


// The program on a page: no command line, no display to open. The page's
// input is taken in one at a time until the program ends; then the page
// says so.
int run(int, char**, const char* name, const ProgramInfo*, void (*showStartup)())
{
    web::nameProgram(name);
    MAIN_THREAD_EM_ASM({ DrawingPage.start(UTF8ToString($0), HEAPU8); }, name);
    dispatch(showStartup);
    while (!programEnded()) {
        web::takeIn(web::nextInput());
        if (!detail::inHandler())
            detail::destroyBuriedForms();
    }
    detail::unloadAll();
    MAIN_THREAD_EM_ASM({ DrawingPage.ended($0); }, exitStatus());
    return exitStatus();
}

} // namespace rt
