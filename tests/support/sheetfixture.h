#pragma once
// Tests on the run time's own test form (sheet.h).
#include "fixture.h"
#include "sheet.h"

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
