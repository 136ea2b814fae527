// How the program ends: whatever ends it, the forms are unloaded in one
// order (off the screen at once, then destroyed newest first, while the
// application exists); a stop signal ends a running handler at its next
// figure; a dialog whose form goes away is cancelled, never destroyed with
// the form.
#include "fixture.h"
#include <rt/rt.h>

#include <QDialog>
#include <QTimer>
#include <string>
#include <vector>

using namespace rt;

namespace {

std::vector<std::string> destroyed;

template <int N>
class Numbered : public Form {
public:
    Numbered() : Form(this, layout) {}
    ~Numbered() override
    {
        destroyed.push_back("Form" + std::to_string(N) + (isVisible() ? " shown" : " hidden"));
    }
    void Run() // a long run that draws all the time
    {
        for (steps = 0; steps < 100000; ++steps)
            PSet({float(steps % 100), 0.f});
    }
    void Ask() { InputBox("Введите", "Вопрос"); }
    int steps = 0;

private:
    static const Layout<Numbered> layout;
};

template <int N>
const Layout<Numbered<N>> Numbered<N>::layout = {
    {"Form", kind::form, "Form", 0, 0, 3000, 3000},
    {"run", kind::commandButton, "Run", 0, 0, 900, 300, {}, &Numbered::Run},
    {"ask", kind::commandButton, "Ask", 0, 300, 900, 300, {}, &Numbered::Ask},
};

using First = Numbered<1>;
using Second = Numbered<2>;
using Third = Numbered<3>;

class EndingTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        destroyed.clear();
        for (Form* f : {static_cast<Form*>(&form<First>()), static_cast<Form*>(&form<Third>()),
                        static_cast<Form*>(&form<Second>())})
            f->Show();
    }
    const std::vector<std::string> newestFirst = {"Form2 hidden", "Form3 hidden", "Form1 hidden"};
};

} // namespace

TEST_F(EndingTest, EveryEndUnloadsTheFormsNewestFirstOnceTheyAreOffTheScreen)
{
    form<Third>().button("run").click(); // a handler that ends normally changes nothing
    EXPECT_TRUE(destroyed.empty());

    endProgram();
    EXPECT_TRUE(programEnded());
    EXPECT_EQ(exitStatus(), 0);
    EXPECT_FALSE(isLoaded<First>());
    rt::testing::settle();
    EXPECT_EQ(destroyed, newestFirst);
}

TEST_F(EndingTest, UnloadingAtTheEndOfRunGoesTheSameWay)
{
    detail::unloadAll();
    EXPECT_EQ(destroyed, newestFirst);
}

TEST_F(EndingTest, AStopSignalEndsARunningHandlerAtItsNextFigure)
{
    form<First>().button("run").click();
    EXPECT_EQ(form<First>().steps, 100000);
    // The signal has come while nothing could take it: the run's first
    // figure is its last.
    Second& running = form<Second>();
    detail::noteStopSignal(15);
    running.button("run").click();
    EXPECT_EQ(running.steps, 0);
    EXPECT_TRUE(programEnded());
    EXPECT_EQ(exitStatus(), 128 + 15);
    EXPECT_FALSE(isLoaded<Second>());
    rt::testing::settle();
    EXPECT_EQ(destroyed, newestFirst);
}

// The desktop's own dialogs, as the programs show them.
class RealDialogs {
public:
    explicit RealDialogs(rt::testing::ScriptedDesktop& back) : back_(back) { setDesktop(nullptr); }
    ~RealDialogs() { setDesktop(&back_); }

private:
    rt::testing::ScriptedDesktop& back_;
};

TEST_F(EndingTest, AnInputBoxOpenAtTheEndIsCancelledAndItsHandlerStops)
{
    RealDialogs real(desktop);
    QTimer::singleShot(0, [] { endProgram(128 + 2); }); // comes while the box waits
    form<Second>().button("ask").click();
    EXPECT_TRUE(programEnded());
    EXPECT_EQ(exitStatus(), 130);
    rt::testing::settle();
    EXPECT_EQ(destroyed, newestFirst);
}

TEST_F(EndingTest, AFormDestroyedUnderItsDialogLetsTheDialogGo)
{
    // The forms go while an input box of theirs waits: the box is let go
    // and cancelled, and destroyed by the code that waited for it.
    RealDialogs real(desktop);
    QTimer::singleShot(0, [] { detail::unloadAll(); });
    EXPECT_EQ(InputBox("Введите", "Вопрос"), "");
    EXPECT_EQ(destroyed, newestFirst);
}
