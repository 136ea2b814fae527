#include "pageinput.h"

#include <emscripten/emscripten.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace rt::web {

namespace {

std::mutex guard;
std::condition_variable arrived;
std::deque<PageInput> queue;
std::atomic<int> waiting{0};

} // namespace

PageInput nextInput()
{
    std::unique_lock lock(guard);
    arrived.wait(lock, [] { return !queue.empty(); });
    PageInput in = std::move(queue.front());
    queue.pop_front();
    waiting = int(queue.size());
    return in;
}

std::optional<PageInput> takeInput()
{
    if (!inputWaiting())
        return std::nullopt;
    std::lock_guard lock(guard);
    if (queue.empty())
        return std::nullopt;
    PageInput in = std::move(queue.front());
    queue.pop_front();
    waiting = int(queue.size());
    return in;
}

bool inputWaiting() { return waiting.load(std::memory_order_acquire) > 0; }

} // namespace rt::web

// Called by the page, on its own thread.
extern "C" EMSCRIPTEN_KEEPALIVE void rt_web_post(int kind, int form, int control, int value, const char* text)
{
    using namespace rt::web;
    {
        std::lock_guard lock(guard);
        queue.push_back({PageInput::Kind(kind), form, control, value, text ? std::string(text) : std::string()});
        waiting = int(queue.size());
    }
    arrived.notify_one();
}
