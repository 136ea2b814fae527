#pragma once
// The run time's own test form: one picture box of 200 × 200 pixels on
// white (204 with its frame) and three buttons: one whose handler fails on
// a typo in its input, one that sets a point at the picture's corner and
// counts how often, one that asks a question. Needs only the run time (the
// fuzzers include it too); the fixtures that show it are in sheetfixture.h.
#include <rt/rt.h>

#include <string>

class Sheet : public rt::Form {
public:
    Sheet() : Form(this, layout) {}
    rt::PictureBox& pic = picture("pic");
    int drawn = 0;
    std::string answer;

    void Fails()
    {
        pic.Scale({0, 0}, {200, 200});
        pic.Line({0, 0}, {rt::toSingle("12abc"), 100.0}, rt::Red);
    }
    void Draw()
    {
        pic.Scale({0, 0}, {1, 1});
        pic.PSet({0.001f, 0.001f}, rt::Red);
        ++drawn;
    }
    void Ask() { answer = rt::InputBox("Введите", "Вопрос"); }

private:
    static const rt::Layout<Sheet> layout;
};

inline const rt::Layout<Sheet> Sheet::layout = {
    {"Sheet", rt::kind::form, "Sheet", 0, 0, 3600, 3600},
    {"pic", rt::kind::pictureBox, "", 150, 150, 3060, 3060, {.backColor = rt::White}},
    {"fail", rt::kind::commandButton, "Fail", 0, 3300, 900, 300, {}, &Sheet::Fails},
    {"draw", rt::kind::commandButton, "Draw", 900, 3300, 900, 300, {}, &Sheet::Draw},
    {"ask", rt::kind::commandButton, "Ask", 1800, 3300, 900, 300, {}, &Sheet::Ask},
};
