#pragma once
// The run time's own test form: one picture box of 200 × 200 pixels on
// white (204 with its frame), and a button whose handler fails on a typo
// in its input.
#include "fixture.h"
#include <rt/rt.h>

class Sheet : public rt::Form {
public:
    Sheet() : Form(this, layout) {}
    rt::PictureBox& pic = picture("pic");
    void Fails()
    {
        pic.Scale({0, 0}, {200, 200});
        pic.Line({0, 0}, {rt::toSingle("12abc"), 100.0}, rt::Red);
    }

private:
    static const rt::Layout<Sheet> layout;
};

inline const rt::Layout<Sheet> Sheet::layout = {
    {"Sheet", rt::kind::form, "Sheet", 0, 0, 3600, 3600},
    {"pic", rt::kind::pictureBox, "", 150, 150, 3060, 3060, {.backColor = rt::White}},
    {"fail", rt::kind::commandButton, "Fail", 0, 3300, 900, 300, {}, &Sheet::Fails},
};

// The sheet shown, its picture as a fresh surface: no Scale called yet.
class SheetTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        sheet().Show();
    }
    Sheet& sheet() { return rt::form<Sheet>(); }
    rt::PictureBox& pic() { return sheet().pic; }
};

// The sheet with one unit to the pixel.
class PixelSheetTest : public SheetTest {
protected:
    void SetUp() override
    {
        SheetTest::SetUp();
        pic().Scale({0, 0}, {200, 200});
    }
};
