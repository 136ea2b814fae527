#include "inputflow.h"

#include "elements.h"
#include "pageforms.h"
#include "formwindow.h"
#include "rt/form.h"
#include "duringrun.h"

#include <emscripten/emscripten.h>

namespace rt::web {

namespace {

// The control of that number on the form whose window has that number.
Control* controlOf(const PageInput& in)
{
    for (Form* f : allForms())
        if (f->window().number() == in.form)
            for (const auto& c : f->controls())
                if (element(*c).number == in.control)
                    return c.get();
    return nullptr;
}

} // namespace

std::chrono::steady_clock::duration& timeInDialogs()
{
    static std::chrono::steady_clock::duration spent{};
    return spent;
}

void takeIn(const PageInput& in)
{
    switch (in.kind) {
    case PageInput::Kind::Click:
        if (auto* b = dynamic_cast<Button*>(controlOf(in)))
            b->click();
        break;
    case PageInput::Kind::SliderMoved:
        if (auto* s = dynamic_cast<Slider*>(controlOf(in)))
            element(*s).slider.value = in.value;
        break;
    case PageInput::Kind::Close:
        if (FormWindow* w = formWindow(in.form); w && w->onUserClose)
            w->onUserClose();
        break;
    case PageInput::Kind::Answer:
    case PageInput::Kind::Cancel:
        break; // a dialog's answer that nobody waits for
    }
}

void dropDuringRun(const PageInput& in)
{
    if (in.kind == PageInput::Kind::Close) {
        takeIn(in);
        return;
    }
    if (in.kind == PageInput::Kind::SliderMoved)
        if (auto* s = dynamic_cast<Slider*>(controlOf(in)))
            s->setValue(s->Value()); // back where the program has it
}

} // namespace rt::web

namespace rt::detail {

void atDrawingCall()
{
    while (web::inputWaiting())
        if (auto in = web::takeInput())
            web::dropDuringRun(*in);
}

Run::Run() : start_(std::chrono::steady_clock::now()), dialogsBefore_(web::timeInDialogs())
{
    MAIN_THREAD_ASYNC_EM_ASM({ DrawingPage.busy(true); });
}

Run::~Run() { MAIN_THREAD_ASYNC_EM_ASM({ DrawingPage.busy(false); }); }

std::chrono::steady_clock::duration Run::held() const
{
    return std::chrono::steady_clock::now() - start_ - (web::timeInDialogs() - dialogsBefore_);
}

void dropInputMadeMeanwhile() { atDrawingCall(); }

} // namespace rt::detail
