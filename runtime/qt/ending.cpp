#include "rt/ending.h"

#include "screen/display.h"
#include "rt/error.h"

#include <csignal>

namespace rt {

namespace {

bool ended = false;
int status = 0;
int handlers = 0;
volatile std::sig_atomic_t stopSignal = 0;
bool outOfMemory = false;

} // namespace

bool programEnded() { return ended; }
int exitStatus() { return status; }

namespace detail {

void markEnded(int s)
{
    if (!ended)
        status = s;
    ended = true;
}

void resetEnded()
{
    ended = false;
    status = 0;
    stopSignal = 0;
    outOfMemory = false;
}

InHandler::InHandler() { ++handlers; }
InHandler::~InHandler() { --handlers; }
bool inHandler() { return handlers > 0; }

void noteStopSignal(int signal) { stopSignal = signal; }
int pendingStopSignal() { return stopSignal; }

void noteOutOfMemory() { outOfMemory = true; }

void checkpoint()
{
    if (!inHandler())
        return;
    if (displayLost())
        throw DisplayLost{};
    if (const int s = stopSignal)
        markEnded(128 + s);
    if (ended)
        throw EndRequest{status};
    if (outOfMemory) {
        outOfMemory = false;
        throw RuntimeError(ErrorCode::OutOfMemory, "");
    }
}

} // namespace detail
} // namespace rt
