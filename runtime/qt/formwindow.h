#pragma once
// The top-level window of a form, and the widgets of its controls.
// Internal to the run time.
#include "canvas.h"

#include <QFrame>
#include <functional>
#include <QPushButton>
#include <QWidget>

namespace rt {

class FormWindow : public QWidget {
public:
    FormWindow();
    Canvas* canvas() const { return canvas_; }
    // What the form does when the user closes the window, and when it is
    // minimised.
    std::function<void()> onUserClose;
    std::function<void()> onMinimised;
    // Set while the run time itself closes the window (End), so that the
    // close is not taken for the user's.
    bool closingByProgram = false;

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    Canvas* canvas_;
};

// A command button whose caption wraps onto more lines when it is long.
class WrapButton : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A picture box: a sunken frame around its canvas, drawn in the
// highlight colour while the picture box has the keyboard focus: the mark
// is on the screen only, beside the picture and never in it.
class PictureFrame : public QFrame {
public:
    PictureFrame(QWidget* parent, Retention retention);
    Canvas* canvas() const { return canvas_; }
    static constexpr int border = 2;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    Canvas* canvas_;
};

} // namespace rt
