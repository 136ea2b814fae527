#pragma once
// How the program comes to its end: whether it is ending and with which
// exit status, and the points where a running handler learns that it must
// stop. Internal to the run time; program.h ends the program through it.
namespace rt {

bool programEnded();
// The status the process exits with: 0 after End or the last form closed.
int exitStatus();

namespace detail {

// Thrown to leave a running handler when the program ends under it;
// dispatch catches it.
struct EndRequest {
    int status = 0;
};
// Thrown to leave a running handler when the display has gone away.
struct DisplayLost {};

// The program is ending with this status; the first status given stands.
void markEnded(int status);
// Forgets that the program ended; between tests.
void resetEnded();

// Handlers running now: dispatch counts them.
struct InHandler {
    InHandler();
    ~InHandler();
    InHandler(const InHandler&) = delete;
    InHandler& operator=(const InHandler&) = delete;
};
bool inHandler();

// A stop signal (SIGTERM, SIGINT) arrived: safe to call from a signal
// handler. The program ends with 128 + the signal's number.
void noteStopSignal(int signal);
int pendingStopSignal();

// Memory ran out where no handler could be told (in an event of the
// desktop's); the next checkpoint in a handler reports it.
void noteOutOfMemory();

// Where a running handler stops when it must: the display is gone
// (DisplayLost), the program ended or a stop signal came (EndRequest), or
// memory ran out in an event meanwhile (the out-of-memory error). Every
// graphics call and every dialog passes here; outside a handler it does
// nothing.
void checkpoint();

} // namespace detail
} // namespace rt
