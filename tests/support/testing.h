#pragma once
// Helpers for tests that drive programs in process: a desktop that answers
// input boxes from a script and keeps the errors it was asked to report, and
// read-back of what a surface shows. Never linked into the programs.
#include "canvas.h"
#include "surfaceobserver.h"
#include <rt/desktop.h>
#include <rt/surface.h>

#include <QImage>
#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace rt::testing {

class ScriptedDesktop : public Desktop {
public:
    struct Question {
        std::string prompt, title;
    };

    ScriptedDesktop() { setDesktop(this); }
    ~ScriptedDesktop() override { setDesktop(nullptr); }

    // Answers given in order; nullopt is Cancel.
    void answer(std::vector<std::optional<std::string>> answers)
    {
        for (auto& a : answers)
            answers_.push_back(std::move(a));
    }

    std::optional<std::string> inputBox(std::string_view prompt, std::string_view title) override
    {
        questions.push_back({std::string(prompt), std::string(title)});
        if (answers_.empty())
            return std::nullopt;
        auto a = std::move(answers_.front());
        answers_.pop_front();
        return a;
    }
    void reportError(const RuntimeError& e) override { errors.push_back(e); }

    size_t unanswered() const { return answers_.size(); }

    std::vector<Question> questions;
    std::vector<RuntimeError> errors;

private:
    std::deque<std::optional<std::string>> answers_;
};

// The surface's picture, in device pixels.
inline const QImage& picture(const Surface& s) { return s.canvas().constImage(); }
inline QRgb pixel(const Surface& s, int x, int y) { return s.canvas().constImage().pixel(x, y) | 0xFF000000u; }
inline QRgb rgb(Color c) { return c.isSystem() ? 0 : (0xFF000000u | c.red() << 16 | c.green() << 8 | c.blue()); }

// What a surface drew, as the harness watched it from the start of the
// test binary: its graphics calls, and the pixels its latest figure changed.
const std::vector<GraphicsCall>& calls(const Surface& s);
void forgetCalls(const Surface& s);
PixelRect lastChange(const Surface& s);
// Installs the watch; the test binaries' main does.
void watchSurfaces();

// Lets deferred deletions of closed forms happen, as the event loop would.
void settle();
// Unloads every form and forgets that the program ended, between tests.
void reset();

} // namespace rt::testing
