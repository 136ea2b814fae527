#pragma once

#include <thread>

namespace rt {

// The font configuration, read ahead on a thread of its own while the
// application connects to the display: the configuration files and the
// caches of every font folder, the larger part of the first caption's way
// to the screen. Qt's own font list and engines stay on the main thread
// (its engines are each thread's own). Where no thread can start, the
// first caption reads the configuration as before.
class FontWarmUp {
public:
    FontWarmUp();
    FontWarmUp(const FontWarmUp&) = delete;
    FontWarmUp& operator=(const FontWarmUp&) = delete;
    ~FontWarmUp() { finish(); }

    // Waits for the reading to end. Called once the application is made,
    // before any window: a thread that is still allocating when the
    // accessibility bridge starts its bus (which forks) is what sanitizer
    // runtimes cannot fork safely.
    void finish();

private:
    std::thread thread_;
};

} // namespace rt
