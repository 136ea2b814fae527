#include "duringrun.h"

#include "desktop.h"
#include "display.h"
#include "ending.h"

#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <vector>

namespace rt::detail {

namespace {

using Clock = std::chrono::steady_clock;

// How often a run takes in the window system's events, at most: often
// enough that a close request ends it at once, as seldom as that.
constexpr auto kEventsEvery = std::chrono::milliseconds(20);
// How long a handler holds the program before the pointer shows it busy.
constexpr auto kBusyAfter = std::chrono::milliseconds(500);

// What a run lets through of what comes in meanwhile: the one place that
// decides it. Input of every kind is dropped, and so is what Qt makes of
// it (a shortcut, a context menu, the pointer entering a button). What the
// window system asks of a window is no input and passes: a close request,
// an exposure, a move, the keyboard focus given to another window.
enum class Passage { Dropped, Passes };

Passage duringRun(const QEvent& event)
{
    switch (event.type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::InputMethod:
    case QEvent::Enter:
    case QEvent::Leave:
    case QEvent::HoverEnter:
    case QEvent::HoverLeave:
    case QEvent::HoverMove:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::NativeGesture:
    case QEvent::Gesture:
    case QEvent::GestureOverride:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::DragLeave:
    case QEvent::Drop:
    case QEvent::EnterWhatsThisMode:
    case QEvent::WhatsThis:
        return Passage::Dropped;
    default:
        return Passage::Passes;
    }
}

// Drops what duringRun() drops while a Dropping lives. A dialog that
// something opens meanwhile gets all of its input: it is the dialog's,
// made after the run. Inside a run it also holds back the repaints that
// widgets asked for, until the run ends: the form stays as it was when the
// run began, and what the canvases pushed past Qt is painted into Qt's
// copy of the window once, not at every look at the window system. What
// another window uncovered is repainted all the same, from that copy, with
// whatever is waiting to be painted into it first.
class InputDiscarder : public QObject {
public:
    static InputDiscarder* instance()
    {
        static QPointer<InputDiscarder> d;
        if (!d && QCoreApplication::instance())
            d = new InputDiscarder(QCoreApplication::instance());
        return d;
    }

    enum class Repaints { Go, HeldBack };
    void begin(Repaints repaints)
    {
        if (depth_++ == 0) {
            modalBefore_ = QGuiApplication::modalWindow();
            repaints_ = repaints;
        }
        // Again each time: the filter installed last sees an event first,
        // and input must reach no other.
        QCoreApplication::instance()->installEventFilter(this);
    }
    void end() { --depth_; }

    // The repaints held back, asked for again.
    void releaseRepaints()
    {
        for (const QPointer<QWidget>& w : heldBack_)
            if (w)
                QCoreApplication::postEvent(w, new QEvent(QEvent::UpdateRequest), Qt::LowEventPriority);
        heldBack_.clear();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (depth_ > 0 && QGuiApplication::modalWindow() == modalBefore_) {
            if (duringRun(*event) == Passage::Dropped)
                return true;
            if (repaints_ == Repaints::HeldBack && event->type() == QEvent::UpdateRequest && watched->isWidgetType()) {
                auto* w = static_cast<QWidget*>(watched);
                if (std::find(heldBack_.begin(), heldBack_.end(), w) == heldBack_.end())
                    heldBack_.push_back(w);
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    using QObject::QObject;
    int depth_ = 0;
    QPointer<QWindow> modalBefore_;
    Repaints repaints_ = Repaints::Go;
    std::vector<QPointer<QWidget>> heldBack_;
};

class Dropping {
public:
    explicit Dropping(InputDiscarder::Repaints repaints) : d_(InputDiscarder::instance())
    {
        if (d_)
            d_->begin(repaints);
    }
    ~Dropping()
    {
        if (d_)
            d_->end();
    }
    Dropping(const Dropping&) = delete;
    Dropping& operator=(const Dropping&) = delete;

private:
    QPointer<InputDiscarder> d_;
};

// The run going on, if any.
Run* current = nullptr;
Clock::time_point lastTaken;
bool busyShown = false;

void showBusy()
{
    QGuiApplication::setOverrideCursor(QCursor(Qt::BusyCursor));
    busyShown = true;
}

// The window system's events that have come: the requests of its own
// (close, expose) are handled, input is dropped. No timer fires and no
// socket but the window system's is read meanwhile: nothing of the
// program's own runs under the handler.
void takeWindowSystemEvents()
{
    Dropping dropping(InputDiscarder::Repaints::HeldBack);
    QCoreApplication::processEvents(QEventLoop::ExcludeSocketNotifiers | QEventLoop::X11ExcludeTimers);
}

} // namespace

Run::Run() : start_(Clock::now()), dialogsBefore_(timeInDialogs())
{
    if (!current) {
        current = this;
        lastTaken = start_;
    }
}

Run::~Run()
{
    if (current != this)
        return;
    current = nullptr;
    if (InputDiscarder* d = InputDiscarder::instance())
        d->releaseRepaints();
    if (busyShown) {
        busyShown = false;
        QGuiApplication::restoreOverrideCursor();
    }
}

Clock::duration Run::held() const { return Clock::now() - start_ - (timeInDialogs() - dialogsBefore_); }

void atDrawingCall()
{
    if (!current || !qobject_cast<QGuiApplication*>(QCoreApplication::instance()) || displayLost())
        return;
    const auto now = Clock::now();
    if (now - lastTaken < kEventsEvery)
        return;
    lastTaken = now;
    if (!busyShown && current->held() > kBusyAfter)
        showBusy(); // goes out with the events taken now
    takeWindowSystemEvents();
}

void dropInputMadeMeanwhile()
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    Dropping dropping(InputDiscarder::Repaints::Go);
    QGuiApplication::sync(); // takes in everything the window system holds for us
}

} // namespace rt::detail
