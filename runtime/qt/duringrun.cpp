#include "duringrun.h"

#include "rt/desktop.h"
#include "screen/display.h"
#include "rt/ending.h"
#include "lesson/toolinput.h"

#include <QCursor>
#include <QEvent>
#include <QKeyEvent>
#include <QGuiApplication>
#include <QApplication>
#include <QPointer>
#include <QTimer>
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

// How the handler holds the program: running, or held before a figure.
enum class Held { Running, Paused };

bool isInput(const QEvent& event)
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
        return true;
    default:
        return false;
    }
}

// While a handler is held, the picture tools work: the menu of a surface,
// the pointer over one (the readout), the tools' keys.
bool forPictureTools(const QObject* watched, const QEvent& event)
{
    if (QApplication::activePopupWidget())
        return true; // the menu a surface opened; it has taken all input
    switch (event.type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
        return isToolKey(static_cast<const QKeyEvent&>(event).keyCombination());
    case QEvent::Shortcut:
        return isToolKey(static_cast<const QShortcutEvent&>(event).key()[0]);
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::ContextMenu:
    case QEvent::Enter:
    case QEvent::Leave:
    case QEvent::HoverEnter:
    case QEvent::HoverLeave:
    case QEvent::HoverMove:
        // A form's window passes them on to the widget under the pointer,
        // which decides.
        return watched->isWindowType() || isPictureSurface(watched);
    default:
        return false;
    }
}

Passage duringRun(const QObject* watched, const QEvent& event, Held held)
{
    if (!isInput(event) || isLessonWindow(watched))
        return Passage::Passes;
    if (held == Held::Paused && forPictureTools(watched, event))
        return Passage::Passes;
    return Passage::Dropped;
}

RunKeys runKeys = nullptr;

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
    void begin(Repaints repaints, Held held)
    {
        if (depth_++ == 0) {
            modalBefore_ = QGuiApplication::modalWindow();
            repaints_ = repaints;
            held_ = held;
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
            if (runKeys && runKeys(watched, event))
                return true;
            if (duringRun(watched, *event, held_) == Passage::Dropped)
                return true;
            if (repaints_ == Repaints::HeldBack && event->type() == QEvent::UpdateRequest && watched->isWidgetType()
                && !isLessonWindow(watched)) {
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
    Held held_ = Held::Running;
    std::vector<QPointer<QWidget>> heldBack_;
};

class Dropping {
public:
    explicit Dropping(InputDiscarder::Repaints repaints, Held held = Held::Running) : d_(InputDiscarder::instance())
    {
        if (d_)
            d_->begin(repaints, held);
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

void hearDuringRun(RunKeys keys) { runKeys = keys; }

void dropInputMadeMeanwhile()
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    Dropping dropping(InputDiscarder::Repaints::Go);
    QGuiApplication::sync(); // takes in everything the window system holds for us
}

bool holdRun(Clock::time_point until, const std::function<bool()>& stillHeld)
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()) || displayLost())
        return false;
    // The form shows what the run drew so far, and the pointer no busy
    // program: the picture tools work meanwhile.
    if (InputDiscarder* d = InputDiscarder::instance())
        d->releaseRepaints();
    const bool busy = busyShown;
    if (busy) {
        busyShown = false;
        QGuiApplication::restoreOverrideCursor();
    }
    {
        Dropping dropping(InputDiscarder::Repaints::Go, Held::Paused);
        QTimer wake; // ends the wait for events at `until`
        if (until != Clock::time_point::max()) {
            wake.setSingleShot(true);
            wake.setTimerType(Qt::PreciseTimer);
            wake.start(std::max(std::chrono::milliseconds(0),
                                std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now())));
        }
        while (stillHeld() && Clock::now() < until && !programEnded() && !displayLost())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::ExcludeSocketNotifiers);
    }
    if (busy && !programEnded())
        showBusy();
    lastTaken = Clock::now();
    return true;
}

} // namespace rt::detail
