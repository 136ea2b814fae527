#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

namespace rt {

// The fonts a window's first caption needs, read ahead on a thread of their
// own while the application connects to the display: the font
// configuration at once, then Qt's list of the installed fonts as soon as
// the application has its platform. The first caption drawn finds them
// ready instead of reading them on the way to the window. Where no thread
// can start, the captions read them as before.
class FontWarmUp {
public:
    FontWarmUp();
    FontWarmUp(const FontWarmUp&) = delete;
    FontWarmUp& operator=(const FontWarmUp&) = delete;
    ~FontWarmUp() { finish(); }

    // Waits for what was begun; before the application goes.
    void finish();

private:
    static void platformReady();
    void work();

    std::mutex m_;
    std::condition_variable wake_;
    enum class Next { wait, qtFonts, stop } next_ = Next::wait;
    std::thread thread_;
};

} // namespace rt
