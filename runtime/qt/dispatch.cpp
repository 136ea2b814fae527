#include "dispatch.h"

#include "duringrun.h"
#include "errorreport.h"
#include "rt/ending.h"
#include "rt/program.h"

#include <chrono>

namespace rt {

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
        } catch (const detail::DisplayLost&) {
            detail::loseDisplay();
        } catch (...) {
            // Anything else stops the handler here, and the program goes on.
            detail::reportStoppedHandler(std::current_exception(), control);
        }
        held = run.held();
    }
    if (!detail::inHandler() && !programEnded() && held > std::chrono::milliseconds(150))
        detail::dropInputMadeMeanwhile();
}

} // namespace rt
