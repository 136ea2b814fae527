#pragma once
// What the page sends the program: clicks, closes, slider moves and the
// answers of its dialogs, queued in shared memory until the program's
// thread takes them. Internal to the web front end.
#include <optional>
#include <string>

namespace rt::web {

struct PageInput {
    enum class Kind { Click = 1, Close = 2, SliderMoved = 3, Answer = 4, Cancel = 5 };
    Kind kind = Kind::Click;
    int form = 0;    // the form's number on the page
    int control = 0; // the control's number within its form
    int value = 0;   // a slider's new position
    std::string text; // an input box's answer
};

// The next input, waiting for it.
PageInput nextInput();
// The next input if one has come.
std::optional<PageInput> takeInput();
// Whether any input is waiting: cheap enough for every drawing call.
bool inputWaiting();

} // namespace rt::web
