#include "screenfit.h"

#include "placement.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <qpa/qplatformscreen.h>
#include <QtGui/private/qhighdpiscaling_p.h>

namespace rt {

namespace {

QMargins frameMargins(const QWidget& w)
{
    const QRect frame = w.frameGeometry(), inner = w.geometry();
    return {inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
            frame.bottom() - inner.bottom()};
}

// The desktop's frame around the window: its own once shown, else that of
// another window of the program, else none yet.
QMargins expectedFrame(const QWidget& window)
{
    if (window.isVisible())
        return frameMargins(window);
    for (const QWidget* w : QApplication::topLevelWidgets())
        if (w != &window && w->isVisible() && !w->isModal() && !frameMargins(*w).isNull())
            return frameMargins(*w);
    return {};
}

// The screen that shows a frame at this place: the one under its middle,
// else under its top-left corner, else the one Qt gives the window.
QScreen* screenShowing(const QWidget& window, const QRect& frame)
{
    if (QScreen* s = QGuiApplication::screenAt(frame.center()))
        return s;
    if (QScreen* s = QGuiApplication::screenAt(frame.topLeft()))
        return s;
    return window.screen() ? window.screen() : QGuiApplication::primaryScreen();
}

ScreenBox box(const QRect& r) { return {r.left(), r.top(), r.width(), r.height()}; }

// The screen's free area in its own pixels, and how the program's lie on it.
Screen screenOf(const QScreen& s)
{
    const QHighDpiScaling::ScaleAndOrigin so = QHighDpiScaling::scaleAndOrigin(&s);
    return {box(s.handle()->availableGeometry()), so.origin.x(), so.origin.y(), so.factor};
}

enum class Placed { ByWindow, ByDesktop };

// Moves the window's frame to where placeWithin puts it; what the desktop
// places is moved only when it is larger than the area.
void fit(QWidget& window, Placed placed)
{
    const QRect frame(window.frameGeometry().topLeft(), window.size().grownBy(expectedFrame(window)));
    QScreen* screen = screenShowing(window, frame);
    if (!screen)
        return;
    const Screen on = screenOf(*screen);
    if (placed == Placed::ByDesktop && fitsWithin(box(frame), on))
        return;
    const ScreenPlace p = placeWithin(box(frame), on);
    if (placed == Placed::ByDesktop || QPoint(p.left, p.top) != frame.topLeft())
        window.move(p.left, p.top); // a window's position is its frame's
}

// Fits a window shown a moment ago once more at each move and resize that
// its showing brings, until one of them has come with the desktop's frame
// (without a window manager there is none), or until it is hidden.
class Refit : public QObject {
public:
    static void arm(QWidget& window)
    {
        Refit* r = nullptr;
        for (QObject* child : window.children())
            if ((r = dynamic_cast<Refit*>(child)))
                break;
        if (!r)
            r = new Refit(window);
        r->armed_ = true;
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (!armed_)
            return false;
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
            if (!window_.isVisible())
                break;
            armed_ = frameMargins(window_).isNull(); // with the frame known, this fit is the last
            fit(window_, Placed::ByWindow);
            break;
        case QEvent::Hide:
            armed_ = false;
            break;
        default:
            break;
        }
        return false;
    }

private:
    explicit Refit(QWidget& window) : QObject(&window), window_(window) { window.installEventFilter(this); }

    QWidget& window_;
    bool armed_ = false;
};

} // namespace

void fitOnScreen(QWidget& window)
{
    if (window.isVisible())
        return; // open already, where the user may have put it
    fit(window, window.testAttribute(Qt::WA_Moved) ? Placed::ByWindow : Placed::ByDesktop);
    Refit::arm(window);
}

} // namespace rt
