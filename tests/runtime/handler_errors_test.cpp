// Whatever a handler throws stops that handler only: it is reported as a
// run-time error that names the control whose handler it was (and the
// control it asked for, where it asked for one), and the program goes on.
#include "fixture.h"
#include <rt/rt.h>

#include <functional>
#include <new>
#include <stdexcept>
#include <string>

using namespace rt;

namespace {

class Panel : public Form {
public:
    Panel() : Form(this, layout) {}
    std::function<void()> body;
    int clicks = 0;
    void Go()
    {
        ++clicks;
        if (body)
            body();
    }

private:
    static const Layout<Panel> layout;
};

const Layout<Panel> Panel::layout = {
    {"Panel", kind::form, "Пульт", 0, 0, 3600, 3600},
    {"pic", kind::pictureBox, "", 150, 150, 3060, 2000},
    {"go", kind::commandButton, "Пуск", 0, 3300, 900, 300, {}, &Panel::Go},
};

struct NotAStdException {};

// A click as the event loop delivers it: nothing above it catches what
// escapes the handler, and the process would end.
void clickInTheLoop(Button& b) noexcept { b.click(); }

struct Case {
    const char* what;
    std::function<void(Panel&)> body;
    int number;                  // the error the report gives
    std::vector<std::string> has; // and what its text names besides the handler's control
};

} // namespace

class HandlerErrorsTest : public ProgramTest {};

TEST_F(HandlerErrorsTest, WhateverAHandlerThrowsIsReportedWithTheControlAndTheProgramGoesOn)
{
    const Case cases[] = {
        {"a run-time error", [](Panel&) { throw RuntimeError(ErrorCode::DivisionByZero, "делитель 0"); }, 11,
         {"Деление на ноль", "делитель 0"}},
        {"a misspelt control name", [](Panel& p) { p.button("og").click(); }, 730, {"«og»", "«Пульт»", "«go»"}},
        {"a control of another kind", [](Panel& p) { p.slider("pic"); }, 13, {"«pic»", "поле рисунка", "ползун"}},
        {"memory running out", [](Panel&) { throw std::bad_alloc(); }, 7, {"Недостаточно памяти"}},
        {"some other exception", [](Panel&) { throw std::out_of_range("индекс 12 за концом"); }, 51,
         {"индекс 12 за концом"}},
        {"no std::exception at all", [](Panel&) { throw NotAStdException{}; }, 51, {"Внутренняя ошибка"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        desktop.errors.clear();
        Panel& panel = form<Panel>();
        panel.Show();
        panel.body = [&panel, &c] { c.body(panel); };
        clickInTheLoop(panel.button("go"));

        ASSERT_EQ(desktop.errors.size(), 1u);
        const RuntimeError& e = desktop.errors[0];
        EXPECT_EQ(e.number(), c.number) << e.what();
        EXPECT_EQ(e.control(), "go");
        const std::string text = errorReportText(e);
        EXPECT_EQ(text.rfind("Ошибка выполнения " + std::to_string(c.number) + ":\n", 0), 0u) << text;
        EXPECT_NE(text.find("«go»"), std::string::npos) << text;
        for (const std::string& part : c.has)
            EXPECT_NE(text.find(part), std::string::npos) << part << " in\n" << text;

        // The program goes on: the form is there and its next click runs.
        EXPECT_FALSE(programEnded());
        EXPECT_TRUE(panel.isVisible());
        panel.body = nullptr;
        clickInTheLoop(panel.button("go"));
        EXPECT_EQ(panel.clicks, 2);
        EXPECT_EQ(desktop.errors.size(), 1u);
        rt::testing::reset();
    }
}

TEST_F(HandlerErrorsTest, AnErrorOutsideAControlsHandlerNamesNoControl)
{
    dispatch([] { throw RuntimeError(ErrorCode::Overflow, ""); });
    ASSERT_EQ(desktop.errors.size(), 1u);
    EXPECT_EQ(desktop.errors[0].control(), "");
    EXPECT_EQ(errorReportText(desktop.errors[0]), "Ошибка выполнения 6:\nПереполнение");
}
