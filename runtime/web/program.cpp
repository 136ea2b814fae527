#include "rt/program.h"

#include "inputflow.h"
#include "errorreport.h"
#include "loadedforms.h"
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

// What the program has loaded. Never destroyed: no destructor that runs at
// exit may reach a form.
struct Loaded {
    std::vector<LoadedForm*> forms; // every form alive, oldest first
    std::vector<std::pair<std::type_index, std::unique_ptr<LoadedForm>>> instances; // oldest first
    std::vector<std::unique_ptr<LoadedForm>> buried; // unloaded, destroyed between handlers
};

Loaded& loaded()
{
    static Loaded* l = new Loaded;
    return *l;
}

void bury(std::unique_ptr<LoadedForm> f)
{
    f->closeForEnd();
    loaded().buried.push_back(std::move(f));
}

} // namespace

std::vector<Form*> web::allForms()
{
    std::vector<Form*> out;
    for (LoadedForm* f : loaded().forms)
        if (auto* form = dynamic_cast<Form*>(f))
            out.push_back(form);
    return out;
}

LoadedForm::LoadedForm() { loaded().forms.push_back(this); }

LoadedForm::~LoadedForm()
{
    auto& v = loaded().forms;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

void LoadedForm::closedByUser()
{
    if (detail::inHandler()) {
        // A close during a run: the program ends at the next drawing call,
        // as End would end it.
        detail::markEnded(0);
        return;
    }
    Hide();
    const auto& forms = loaded().forms;
    const bool anyVisible =
        std::any_of(forms.begin(), forms.end(), [this](LoadedForm* g) { return g != this && g->isVisible(); });
    auto& instances = loaded().instances;
    for (auto it = instances.begin(); it != instances.end(); ++it) {
        if (it->second.get() == this) {
            std::unique_ptr<LoadedForm> gone = std::move(it->second);
            instances.erase(it);
            bury(std::move(gone));
            break;
        }
    }
    if (!anyVisible)
        endProgram();
}

namespace detail {

LoadedForm& defaultInstance(std::type_index type, std::unique_ptr<LoadedForm> (*make)())
{
    auto& instances = loaded().instances;
    for (auto& [t, f] : instances)
        if (t == type)
            return *f;
    std::unique_ptr<LoadedForm> made = make();
    instances.emplace_back(type, std::move(made));
    return *instances.back().second;
}

bool hasDefaultInstance(std::type_index type)
{
    const auto& instances = loaded().instances;
    return std::any_of(instances.begin(), instances.end(), [type](const auto& i) { return i.first == type; });
}

void unloadAll()
{
    auto all = std::move(loaded().instances);
    loaded().instances.clear();
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        it->second->closeForEnd();
    while (!all.empty())
        all.pop_back(); // newest first
    loaded().buried.clear();
}

} // namespace detail

void endProgram(int status)
{
    detail::markEnded(status);
    auto all = std::move(loaded().instances);
    loaded().instances.clear();
    while (!all.empty()) {
        bury(std::move(all.back().second)); // newest first
        all.pop_back();
    }
    for (LoadedForm* f : loaded().forms)
        f->closeForEnd();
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
            loaded().buried.clear();
    }
    detail::unloadAll();
    MAIN_THREAD_EM_ASM({ DrawingPage.ended($0); }, exitStatus());
    return exitStatus();
}

} // namespace rt
