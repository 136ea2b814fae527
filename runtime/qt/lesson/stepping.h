#pragma once
// Pause, step and slow motion of a running handler: the one place that
// owns them. A pause holds the handler before its next figure (a graphics
// call that draws: Line, Circle, PSet, Print, Cls; Scale draws nothing and
// never stops); a step lets exactly one figure through and pauses again; a
// slow speed waits before each figure until its time since the last has
// passed. Counting loops between the figures run at their own speed. While
// a handler is held, input is dropped as during a run, except what reaches
// the listing and the picture tools (duringrun.h). Internal to the run time.
#include "pixelrecord.h"
#include "rt/callsites.h"

#include <chrono>

namespace rt::detail {

enum class Speed { Full, Tenth, Half, TwoSeconds }; // no wait, then a figure every 0.1, 0.5, 2 s

// The wait before each figure at a speed.
std::chrono::milliseconds figureInterval(Speed s);

// Told what changes: the listing. Figures are told only while one watches.
class SteppingWatcher {
public:
    virtual ~SteppingWatcher() = default;
    // A figure was drawn; Stepping::latest() is its line. Called at every
    // figure: a watcher that shows it shows it at most once a frame.
    virtual void figureDrawn() = 0;
    // Paused, going on, held at another line, another speed.
    virtual void steppingChanged() = 0;
};

// What the figures' path reads: set while a pause, a slow speed or a
// watcher wants anything at a figure. The site of the figure drawn now is
// drawingSite (pixelrecord.h).
inline bool figureGate = false;

void holdBeforeFigure(SiteIndex next);
void tellFigureDrawn();

// At the start of every figure.
inline void beforeFigure(SiteIndex next)
{
    if (figureGate)
        holdBeforeFigure(next);
    drawingSite = next;
}
// Once the figure is drawn and shown.
inline void afterFigure()
{
    if (figureGate)
        tellFigureDrawn();
}

class Stepping {
public:
    static Stepping& the();

    bool paused() const { return paused_; }
    // F5: pauses, or goes on when paused.
    void togglePause();
    void pause();
    void goOn();
    // F10: one figure while paused; pauses when not.
    void step();
    Speed speed() const { return speed_; }
    void setSpeed(Speed s);
    // Whether a handler is held before a figure now, and at which line.
    bool holding() const { return holding_; }
    SiteIndex next() const { return holding_ ? next_ : 0; }
    // The line that drew the latest figure.
    SiteIndex latest() const { return drawingSite; }

    // One watcher at a time; null for none.
    void watch(SteppingWatcher* w);
    SteppingWatcher* watcher() const { return watcher_; }

    // Back to full speed, not paused, nothing watching: between tests.
    void reset();

private:
    friend void holdBeforeFigure(SiteIndex);
    friend void tellFigureDrawn();
    void hold(SiteIndex next);
    void changed();
    void gate();

    bool paused_ = false;
    int steps_ = 0; // figures let through while paused
    Speed speed_ = Speed::Full;
    bool holding_ = false;
    SiteIndex next_ = 0;
    std::chrono::steady_clock::time_point lastFigure_{};
    SteppingWatcher* watcher_ = nullptr;
};

} // namespace rt::detail
