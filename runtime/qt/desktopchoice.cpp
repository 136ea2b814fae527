#include "desktopchoice.h"

#include "rt/ending.h"

namespace rt {

namespace {
Desktop* chosen = nullptr;
}

Desktop& desktop() { return chosen ? *chosen : detail::realDesktop(); }

void setDesktop(Desktop* d) { chosen = d; }

std::string InputBox(std::string_view prompt, std::string_view title)
{
    std::string answer = desktop().inputBox(prompt, title).value_or(std::string());
    detail::checkpoint(); // the program may have ended while the box was open
    return answer;
}

} // namespace rt
