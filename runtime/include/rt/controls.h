#pragma once
// The controls a form is built of: command buttons, picture boxes, sliders.
#include <rt/surface.h>

#include <functional>
#include <memory>
#include <string>

class QWidget;

namespace rt {

class Control {
public:
    virtual ~Control();
    const std::string& name() const { return name_; }
    QWidget* widget() const { return widget_; } // for the run time and tests

public:
    Control(std::string name, QWidget* widget) : name_(std::move(name)), widget_(widget) {}

private:
    std::string name_;
    QWidget* widget_;
};

class Button : public Control {
public:
    Button(std::string name, QWidget* widget, std::function<void()> onClick)
        : Control(std::move(name), widget), onClick_(std::move(onClick)) {}
    // Runs the Click handler as a click by the user would: errors are
    // reported, End ends the program.
    void click();
    std::string caption() const;

private:
    std::function<void()> onClick_;
};

class PictureBox : public Control, public Surface {
public:
    PictureBox(std::string name, QWidget* frame, Picture* picture)
        : Control(std::move(name), frame), Surface(picture) {}
};

class Slider : public Control {
public:
    using Control::Control;
    int Value() const;
    void setValue(int v);
    int Min() const;
    int Max() const;
    int SmallChange() const;
    int LargeChange() const;
};

} // namespace rt
