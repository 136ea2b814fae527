#include "rt/program.h"

#include "inputflow.h"
#include "errorreport.h"
#include "loadedforms.h"
#include "pageforms.h"
#include "pageinput.h"
#include "rt/form.h"
#include "duringrun.h"

#include <emscripten/emscripten.h>

#include <algorithm>
#include <chrono>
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

} // namespace detail

void endProgram(int status)
{
    detail::markEnded(status);
    detail::buryAllForms();
}

void End() { throw detail::EndRequest{0}; }

void dispatch(const std::function<void()>& handler, std::string_view control)
{
    std::chrono::steady_clock::duration held{};
    {
        detail::Run run;
        detail::InHandler running;
        try {
            handler();
        } catch (const detail::EndRequest& request) {
            endProgram(request.status);
            return;
        } catch (...) {
            // Anything else stops the handler here, and the program goes on.
            detail::reportStoppedHandler(std::current_exception(), control);
        }
        held = run.held();
    }
    if (!detail::inHandler() && !programEnded() && held > std::chrono::milliseconds(150))
        detail::dropInputMadeMeanwhile();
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
