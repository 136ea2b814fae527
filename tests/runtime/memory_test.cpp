// Memory for pictures and running out of it: a surface of any size keeps at
// most kPicturePixelLimit pixels and draws only there; a picture that cannot
// be had is error 7, reported once, and the program goes on; std::bad_alloc
// anywhere in a handler, in its dialogs too, is error 7.
#include "fixture.h"
#include "formwindow.h"
#include "sheet.h"
#include <rt/rt.h>

#include <QDialog>
#include <QTimer>
#include <cstdint>
#include <new>

using namespace rt;

namespace {

constexpr QRgb white = 0xFFFFFFFF, red = 0xFFFF0000;

QRgb at(const QImage& img, int x, int y) { return img.pixel(x, y) | 0xFF000000u; }

class MemoryTest : public ProgramTest {
protected:
    void TearDown() override
    {
        detail::limitPictureMemory(SIZE_MAX);
        ProgramTest::TearDown();
    }
    Sheet& sheet() { return form<Sheet>(); }
    PictureBox& pic() { return sheet().pic; }
    // The picture box's drawing area at this many (logical) pixels; the form
    // stays hidden, so no window system keeps a copy of that size.
    void resize(int w, int h) { pic().canvas().resize(w, h); }
};

} // namespace

TEST_F(MemoryTest, HugeSurfacesKeepAPictureWithinTheLimitAndDrawThere)
{
    struct Case {
        int w, h;   // the drawing area
        QSize kept; // the picture kept for it
    };
    const int side = kPictureSideLimit;
    const int most = int(kPicturePixelLimit / side);
    for (const Case& c : {Case{200, 200, {200, 200}}, Case{side, most, {side, most}}, Case{side + 1, most, {side, most}},
                          Case{20000, 12000, {side, most}}, Case{12000, 20000, {side, most}},
                          Case{most, side, {most, side}}, Case{100000, 50, {side, 50}}, Case{50, 100000, {50, side}},
                          Case{16777215, 16777215, {side, most}}}) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        resize(c.w, c.h);
        pic().Scale({0, 0}, {float(c.w), float(c.h)}); // one unit, one pixel, over the whole area
        pic().Line({1, 1}, {float(c.w) - 2, float(c.h) - 2}, Red, Box);
        const QImage& img = rt::testing::picture(pic());
        EXPECT_EQ(img.size(), c.kept);
        EXPECT_LE(img.sizeInBytes(), kPicturePixelLimit * 4);
        EXPECT_EQ(at(img, 1, 1), red);     // the box's corner and its two near edges are inside
        EXPECT_EQ(at(img, c.kept.width() - 1, 1), c.kept.width() == c.w ? white : red);
        EXPECT_EQ(at(img, 1, c.kept.height() - 1), c.kept.height() == c.h ? white : red);
        EXPECT_EQ(at(img, 5, 5), white);
        const PixelRect changed = rt::testing::lastChange(pic());
        EXPECT_EQ(changed.left, 1);
        EXPECT_EQ(changed.top, 1);
        EXPECT_LT(changed.right, c.kept.width());
        EXPECT_LT(changed.bottom, c.kept.height());
        pic().Cls();
    }
}

TEST_F(MemoryTest, APictureThatCannotBeHadIsErrorSevenOnceAndTheProgramGoesOn)
{
    resize(200, 200);
    sheet().button("draw").click();
    ASSERT_EQ(at(rt::testing::picture(pic()), 0, 0), red);

    // Grown beyond what memory gives: the first figure is the error, the
    // picture as it was stays, later figures draw into it without asking
    // for the memory again.
    detail::limitPictureMemory(200 * 200 * 4);
    resize(400, 400);
    sheet().button("draw").click();
    ASSERT_EQ(desktop.errors.size(), 1u);
    EXPECT_EQ(desktop.errors[0].number(), 7);
    EXPECT_EQ(desktop.errors[0].description(), "Недостаточно памяти");
    EXPECT_EQ(sheet().drawn, 1);
    EXPECT_EQ(rt::testing::picture(pic()).size(), QSize(200, 200));
    EXPECT_EQ(at(rt::testing::picture(pic()), 0, 0), red);
    for (int i = 0; i < 3; ++i)
        sheet().button("draw").click();
    resize(300, 300); // nor when it fails at another size, until memory is had again
    sheet().button("draw").click();
    EXPECT_EQ(desktop.errors.size(), 1u);
    EXPECT_EQ(sheet().drawn, 5);
    EXPECT_FALSE(programEnded());

    // Memory back: the picture grows at the next figure.
    detail::limitPictureMemory(SIZE_MAX);
    resize(500, 500);
    sheet().button("draw").click();
    EXPECT_EQ(desktop.errors.size(), 1u);
    EXPECT_EQ(rt::testing::picture(pic()).size(), QSize(500, 500));

    // Seen while no figure is drawn (a repaint wants the picture): reported
    // once from the event loop, and the next figure says nothing more.
    detail::limitPictureMemory(500 * 500 * 4);
    resize(600, 600);
    pic().canvas().constImage();
    rt::testing::settle();
    ASSERT_EQ(desktop.errors.size(), 2u);
    EXPECT_EQ(desktop.errors[1].number(), 7);
    sheet().button("draw").click();
    EXPECT_EQ(desktop.errors.size(), 2u);
    EXPECT_EQ(sheet().drawn, 7);
}

namespace {

// A desktop that runs out of memory where asked to.
class Starved : public rt::testing::ScriptedDesktop {
public:
    enum class Where { Asking, InTheDialog, Reporting } where = Where::Asking;
    int reportFailures = 0;

    std::optional<std::string> inputBox(std::string_view prompt, std::string_view title) override
    {
        if (where == Where::Asking)
            throw std::bad_alloc();
        // A real dialog whose events run out of memory while it is open.
        QDialog dialog;
        QTimer::singleShot(0, &dialog, [] { throw std::bad_alloc(); });
        QTimer::singleShot(10, &dialog, &QDialog::accept);
        dialog.exec();
        return ScriptedDesktop::inputBox(prompt, title);
    }
    void reportError(const RuntimeError& e) override
    {
        if (where == Where::Reporting && reportFailures++ == 0)
            throw std::bad_alloc();
        ScriptedDesktop::reportError(e);
    }
};

} // namespace

TEST_F(MemoryTest, OutOfMemoryAnywhereInAHandlerIsErrorSeven)
{
    for (auto where : {Starved::Where::Asking, Starved::Where::InTheDialog}) {
        Starved starved;
        starved.where = where;
        starved.answer({"5"});
        sheet().button("ask").click();
        ASSERT_EQ(starved.errors.size(), 1u);
        EXPECT_EQ(starved.errors[0].number(), 7);
        EXPECT_EQ(sheet().answer, "");
        EXPECT_FALSE(programEnded());
    }
    // The report itself finds no memory: the program still goes on, and the
    // next error is reported.
    Starved starved;
    starved.where = Starved::Where::Reporting;
    sheet().button("ask").click();
    EXPECT_EQ(starved.errors.size(), 0u);
    detail::limitPictureMemory(1);
    resize(10, 10);
    sheet().button("draw").click();
    ASSERT_EQ(starved.errors.size(), 1u);
    EXPECT_EQ(starved.errors[0].number(), 7);
    EXPECT_FALSE(programEnded());
}

TEST_F(MemoryTest, AnErrorSevenSeenOutsideAHandlerIsReportedOutsideOne)
{
    // A repaint finds no memory for the picture: its report comes from the
    // event loop, and the user who closes the form over it ends the
    // program, as a close does whenever no handler runs.
    class ClosingOverTheReport : public rt::testing::ScriptedDesktop {
    public:
        Form* form = nullptr;
        bool inHandler = true;
        void reportError(const RuntimeError& e) override
        {
            ScriptedDesktop::reportError(e);
            inHandler = detail::inHandler();
            form->window().close();
        }
    } closing;
    closing.form = &sheet();
    sheet().Show();
    resize(200, 200);
    detail::limitPictureMemory(200 * 200 * 4);
    resize(400, 400);
    pic().canvas().constImage();
    rt::testing::settle();
    ASSERT_EQ(closing.errors.size(), 1u);
    EXPECT_EQ(closing.errors[0].number(), 7);
    EXPECT_FALSE(closing.inHandler);
    EXPECT_TRUE(programEnded());
    EXPECT_FALSE(isLoaded<Sheet>());
}
