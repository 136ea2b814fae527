#pragma once
// A form's window on the page, as the program's thread knows it: its
// number there, its own picture, whether it shows, and what the form does
// when the user closes it. Internal to the web front end.
#include "webpicture.h"

#include <functional>
#include <string>

namespace rt {

class FormWindow {
public:
    FormWindow();
    ~FormWindow();
    FormWindow(const FormWindow&) = delete;
    FormWindow& operator=(const FormWindow&) = delete;

    int number() const { return number_; }
    WebPicture* picture() { return &picture_; }
    std::string caption;
    bool visible = false;
    std::function<void()> onUserClose;

    // Made on the page with its client area at (left, top), of that size.
    void create(int left, int top, int width, int height);
    void show();
    void hide();

private:
    int number_;
    WebPicture picture_{Retention::Lost};
};

// The window of that number, or null: where the page's input goes.
FormWindow* formWindow(int number);

} // namespace rt
