#include "stepping.h"

#include "screen/display.h"
#include "duringrun.h"
#include "rt/ending.h"
#include "rt/program.h"

namespace rt::detail {

using Clock = std::chrono::steady_clock;

std::chrono::milliseconds figureInterval(Speed s)
{
    switch (s) {
    case Speed::Tenth: return std::chrono::milliseconds(100);
    case Speed::Half: return std::chrono::milliseconds(500);
    case Speed::TwoSeconds: return std::chrono::milliseconds(2000);
    case Speed::Full: break;
    }
    return std::chrono::milliseconds(0);
}

Stepping& Stepping::the()
{
    static Stepping s;
    return s;
}

void Stepping::gate() { figureGate = paused_ || speed_ != Speed::Full || watcher_; }

void Stepping::changed()
{
    gate();
    if (watcher_)
        watcher_->steppingChanged();
}

void Stepping::togglePause()
{
    if (paused_)
        goOn();
    else
        pause();
}

void Stepping::pause()
{
    paused_ = true;
    steps_ = 0;
    changed();
}

void Stepping::goOn()
{
    paused_ = false;
    steps_ = 0;
    changed();
}

void Stepping::step()
{
    if (!paused_) {
        pause();
        return;
    }
    if (holding_)
        steps_ = 1; // pressed again before the figure is through: still one
    changed();
}

void Stepping::setSpeed(Speed s)
{
    speed_ = s;
    changed();
}

void Stepping::watch(SteppingWatcher* w)
{
    watcher_ = w;
    gate();
}

void Stepping::reset()
{
    paused_ = false;
    steps_ = 0;
    speed_ = Speed::Full;
    watcher_ = nullptr;
    holding_ = false;
    gate();
}

void Stepping::hold(SiteIndex next)
{
    if (!inHandler() || programEnded() || holding_)
        return;
    next_ = next;
    auto stopped = [] { return programEnded() || displayLost(); };
    while (!stopped()) {
        if (paused_) {
            if (steps_ > 0) {
                --steps_;
                break;
            }
            holding_ = true;
            changed();
            holdRun(Clock::time_point::max(), [this] { return paused_ && steps_ == 0; });
        } else if (const auto due = lastFigure_ + figureInterval(speed_); speed_ != Speed::Full && Clock::now() < due) {
            holding_ = true;
            holdRun(due, [this] { return !paused_ && speed_ != Speed::Full; });
        } else {
            break;
        }
    }
    if (holding_) {
        holding_ = false;
        changed();
    }
    checkpoint(); // closed while held: the handler ends before the figure
}

void holdBeforeFigure(SiteIndex next) { Stepping::the().hold(next); }

void tellFigureDrawn()
{
    Stepping& s = Stepping::the();
    if (s.speed_ != Speed::Full)
        s.lastFigure_ = Clock::now();
    if (s.watcher_)
        s.watcher_->figureDrawn();
}

} // namespace rt::detail
