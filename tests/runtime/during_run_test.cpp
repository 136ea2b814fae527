// A run: what the window system brings while a handler holds the program
// is taken in at its drawing calls. A close request ends the program at the
// next one, as End does; input of every kind, and what Qt makes of it (a
// click, a shortcut), is dropped, then and once the handler returns.
#include "fixture.h"
#include "formwindow.h"
#include <rt/rt.h>

#include <QAction>
#include <QWindow>
#include <chrono>
#include <functional>
#include <qpa/qwindowsysteminterface.h>

using namespace rt;

namespace {

class Running : public Form {
public:
    Running() : Form(this, layout) {}
    // Draws for 300 ms on the clock; meanwhile() comes after the first figure.
    void Run()
    {
        const auto start = std::chrono::steady_clock::now();
        for (steps = 0; std::chrono::steady_clock::now() - start < std::chrono::milliseconds(300); ++steps) {
            PSet({float(steps % 100), 0.f});
            if (steps == 0 && meanwhile)
                meanwhile();
        }
        ranFor = std::chrono::steady_clock::now() - start;
    }
    void Ask() { InputBox("Введите", "Вопрос"); }

    std::function<void()> meanwhile;
    int steps = 0;
    std::chrono::steady_clock::duration ranFor{};

private:
    static const Layout<Running> layout;
};

const Layout<Running> Running::layout = {
    {"Form", kind::form, "Form", 0, 0, 3000, 3000},
    {"run", kind::commandButton, "Run", 0, 0, 900, 300, {}, &Running::Run},
    {"ask", kind::commandButton, "Ask", 0, 300, 900, 300, {}, &Running::Ask},
};

using DuringRunTest = ProgramTest;

QWindow* windowOf(Running& f) { return f.window().windowHandle(); }

} // namespace

TEST_F(DuringRunTest, ACloseRequestEndsTheProgramAtTheNextDrawingCall)
{
    Running& f = form<Running>();
    showExposed(f);
    f.meanwhile = [&f] { QWindowSystemInterface::handleCloseEvent(windowOf(f)); };
    f.button("run").click();
    EXPECT_TRUE(programEnded());
    EXPECT_EQ(exitStatus(), 0);
    EXPECT_FALSE(isLoaded<Running>());
    EXPECT_EQ(f.ranFor, std::chrono::steady_clock::duration{}) << "the handler drew to its end after "
                                                                << f.steps << " figures";
}

TEST_F(DuringRunTest, InputMadeDuringARunIsDroppedShortcutsAndClicksIncluded)
{
    Running& f = form<Running>();
    showExposed(f);
    int triggered = 0;
    auto* action = new QAction(&f.window());
    action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));
    action->setShortcutContext(Qt::WindowShortcut);
    f.window().addAction(action);
    QObject::connect(action, &QAction::triggered, [&triggered] { ++triggered; });
    f.window().activateWindow();
    rt::testing::settle();

    // What the user does during the run: the shortcut, then a click on "Ask".
    const QPointF ask(30, 30); // the middle of "Ask", in the window's pixels
    f.meanwhile = [&] {
        QWindow* w = windowOf(f);
        QWindowSystemInterface::handleKeyEvent(w, QEvent::KeyPress, Qt::Key_K, Qt::ControlModifier);
        QWindowSystemInterface::handleKeyEvent(w, QEvent::KeyRelease, Qt::Key_K, Qt::ControlModifier);
        QWindowSystemInterface::handleMouseEvent(w, ask, w->mapToGlobal(ask), Qt::LeftButton, Qt::LeftButton,
                                                 QEvent::MouseButtonPress);
        QWindowSystemInterface::handleMouseEvent(w, ask, w->mapToGlobal(ask), Qt::NoButton, Qt::LeftButton,
                                                 QEvent::MouseButtonRelease);
    };
    f.button("run").click();
    rt::testing::settle();
    EXPECT_FALSE(programEnded());
    EXPECT_GE(f.ranFor, std::chrono::milliseconds(300)) << "the run stopped early";
    EXPECT_EQ(triggered, 0) << "the shortcut pressed during the run acted";
    EXPECT_TRUE(desktop.questions.empty()) << "the click on Ask made during the run asked";

    // After the run the same input acts.
    f.meanwhile = nullptr;
    QWindow* w = windowOf(f);
    QWindowSystemInterface::handleKeyEvent(w, QEvent::KeyPress, Qt::Key_K, Qt::ControlModifier);
    QWindowSystemInterface::handleKeyEvent(w, QEvent::KeyRelease, Qt::Key_K, Qt::ControlModifier);
    QWindowSystemInterface::handleMouseEvent(w, ask, w->mapToGlobal(ask), Qt::LeftButton, Qt::LeftButton,
                                             QEvent::MouseButtonPress);
    QWindowSystemInterface::handleMouseEvent(w, ask, w->mapToGlobal(ask), Qt::NoButton, Qt::LeftButton,
                                             QEvent::MouseButtonRelease);
    rt::testing::settle();
    EXPECT_EQ(triggered, 1) << "the shortcut after the run";
    EXPECT_EQ(desktop.questions.size(), 1u) << "the click on Ask after the run";
}
