#include "rt/desktop.h"
#include "desktopchoice.h"

#include "inputflow.h"
#include "pageinput.h"
#include "rt/ending.h"

#include <emscripten/emscripten.h>

namespace rt {

namespace {

// Waits for the answer to the page's dialog open now. The dialog covers
// the page, so nothing else can come meanwhile but a close of the page's
// own, which is taken in as during a run.
web::PageInput awaitAnswer()
{
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        web::PageInput in = web::nextInput();
        if (in.kind == web::PageInput::Kind::Answer || in.kind == web::PageInput::Kind::Cancel) {
            web::timeInDialogs() += std::chrono::steady_clock::now() - start;
            return in;
        }
        web::dropDuringRun(in);
    }
}

// The page's modal dialogs, in Russian.
class PageDesktop : public Desktop {
public:
    std::optional<std::string> inputBox(std::string_view prompt, std::string_view title) override
    {
        const std::string p(prompt), t(title);
        MAIN_THREAD_EM_ASM({ DrawingPage.inputBox(UTF8ToString($0), UTF8ToString($1)); }, p.c_str(), t.c_str());
        web::PageInput in = awaitAnswer();
        if (in.kind == web::PageInput::Kind::Cancel)
            return std::nullopt;
        return std::move(in.text);
    }

    void reportError(const RuntimeError& error) override
    {
        if (programEnded())
            return; // nobody is there to read it
        const std::string title = errorReportTitle(), text = errorReportText(error);
        MAIN_THREAD_EM_ASM({ DrawingPage.errorBox(UTF8ToString($0), UTF8ToString($1)); }, title.c_str(),
                           text.c_str());
        awaitAnswer();
    }
};

std::string programName = "Ошибка";

} // namespace

Desktop& detail::realDesktop()
{
    static PageDesktop real;
    return real;
}

// The error box's caption is the program's name, as the desktop's is.
std::string errorReportTitle() { return programName; }

std::chrono::steady_clock::duration timeInDialogs() { return web::timeInDialogs(); }

namespace web {
void nameProgram(const char* name) { programName = name; }
} // namespace web

} // namespace rt
