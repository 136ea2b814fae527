#include "duringrun.h"

#include "desktop.h"
#include "display.h"
#include "ending.h"

#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QWindow>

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
// made after the run.
class InputDiscarder : public QObject {
public:
    static InputDiscarder* instance()
    {
        static QPointer<InputDiscarder> d;
        if (!d && QCoreApplication::instance())
            d = new InputDiscarder(QCoreApplication::instance());
        return d;
    }

    void begin()
    {
        if (depth_++ == 0)
            modalBefore_ = QGuiApplication::modalWindow();
        // Again each time: the filter installed last sees an event first,
        // and input must reach no other.
        QCoreApplication::instance()->installEventFilter(this);
    }
    void end() { --depth_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (depth_ > 0 && QGuiApplication::modalWindow() == modalBefore_
            && duringRun(*event) == Passage::Dropped)
            return true;
        return QObject::eventFilter(watched, event);
    }

private:
    using QObject::QObject;
    int depth_ = 0;
    QPointer<QWindow> modalBefore_;
};

class Dropping {
public:
    Dropping() : d_(InputDiscarder::instance())
    {
        if (d_)
            d_->begin();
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
    Dropping dropping;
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
    Dropping dropping;
    QGuiApplication::sync(); // takes in everything the window system holds for us
}

} // namespace rt::detail
