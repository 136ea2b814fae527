// The picture commands' dialogs and menu when their form goes while they
// are open (the display lost, the program stopped): each is cancelled and
// let go, never destroyed with the form's window, and the code that waits
// for it returns as if the user had cancelled.
#include "fixture.h"
#include "picture/picturetools.h"
#include <rt/rt.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QTimer>
#include <functional>
#include <string>

using namespace rt;

namespace {

class Page : public Form {
public:
    Page() : Form(this, layout) {}
    PictureBox& pic = picture("pic");
    void Nothing() {}

private:
    static const Layout<Page> layout;
};

const Layout<Page> Page::layout = {
    {"Page", kind::form, "Страница", 0, 0, 4500, 3000},
    {"pic", kind::pictureBox, "", 150, 150, 3000, 2000, {.backColor = White}},
    {"ok", kind::commandButton, "Ладно", 3300, 150, 900, 400, {}, &Page::Nothing},
};

// Runs act once a modal dialog or a popup is up, from the loop that waits
// for it; the time it waited, if it never came up, fails the test.
void whenOpen(std::function<void()> act)
{
    auto* timer = new QTimer;
    timer->setInterval(10);
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, act, tries] {
        if (QApplication::activeModalWidget() || QApplication::activePopupWidget() || ++*tries > 500) {
            timer->stop();
            timer->deleteLater();
            EXPECT_LE(*tries, 500) << "nothing opened";
            act();
        }
    });
    timer->start();
}

struct Opening {
    const char* what;
    std::function<void(Page&)> open; // returns once what it opened is closed
};

const std::vector<Opening> openings = {
    {"the save dialog", [](Page& p) { SurfaceTools::of(p.pic.canvas())->run(PictureCommand::Save); }},
    {"the print dialog", [](Page& p) { SurfaceTools::of(p.pic.canvas())->run(PictureCommand::Print); }},
    {"the picture menu",
     [](Page& p) {
         QWidget& c = p.pic.canvas();
         const QPoint middle = c.rect().center();
         QContextMenuEvent event(QContextMenuEvent::Mouse, middle, c.mapToGlobal(middle));
         QApplication::sendEvent(&c, &event);
     }},
};

class PictureReleaseTest : public ProgramTest {};

} // namespace

TEST_F(PictureReleaseTest, TheFormsGoingUnderAnOpenDialogOrMenuLetItGo)
{
    for (const Opening& o : openings) {
        showExposed(form<Page>());
        whenOpen([] { detail::unloadAll(); }); // as the display's loss does
        o.open(form<Page>());
        EXPECT_FALSE(isLoaded<Page>()) << o.what;
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << o.what;
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << o.what;
        rt::testing::settle();
        rt::testing::reset();
    }
}

TEST_F(PictureReleaseTest, AStopWhileADialogOrMenuIsOpenCancelsIt)
{
    for (const Opening& o : openings) {
        showExposed(form<Page>());
        whenOpen([] { endProgram(128 + 15); }); // as SIGTERM does
        o.open(form<Page>());
        EXPECT_TRUE(programEnded()) << o.what;
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << o.what;
        rt::testing::settle();
        EXPECT_FALSE(isLoaded<Page>()) << o.what;
        rt::testing::reset();
    }
}
