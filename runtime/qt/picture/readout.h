#pragma once
// The coordinate readout: while it is on and the pointer is over the
// canvas, a small label beside the pointer gives the pointer's place in the
// canvas's user coordinates. It follows the pointer between runs only: a
// running handler takes no events, and none is made for it. A new user
// coordinate system is read in when the run that set it ends. Internal to
// the run time.
#include "picture/gridoverlay.h"

#include <QLabel>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <string>

namespace rt {

class Canvas;

// The text for the pointer at logical pixel at of the canvas, measured from
// that pixel's centre.
std::string readoutAt(const Canvas& canvas, QPoint at);
// The line that last changed the device pixel under logical pixel at, as
// the readout adds it (" — строка 23, form1.cpp"), or "" when none did.
std::string drawnByAt(const Canvas& canvas, QPoint at);

class Readout : public QObject {
public:
    explicit Readout(Canvas& canvas);
    ~Readout() override;

    void show(Shown s);
    bool shown() const { return shown_ == Shown::On; }
    // The label, for tests: visible only while the pointer is over the canvas.
    const QLabel& label() const { return *label_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Where the pointer is now, if over the canvas; else the label goes.
    void followPointer();
    void follow(QPoint at);

    Canvas& canvas_;
    QPointer<QLabel> label_; // a child of the canvas's window, above every control
    Shown shown_ = Shown::Off;
};

} // namespace rt
