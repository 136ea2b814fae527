#include "frm1.h"

using namespace rt;

const Layout<frm1> frm1::layout = {
    {"frm1",     kind::form,          "Анимация",          4200, 2730, 5880, 4755, {.backColor = Color{0xC0C0FF}}},
    {"sld1",     kind::slider,        "",                  120,  3000, 1815, 375,
     {.tabIndex = 3, .sliderSettings = {.min = 0, .max = 10, .smallChange = 1, .largeChange = 5, .value = 0}}},
    {"cmdSld",   kind::commandButton, "Скорость вращения", 2040, 3000, 1695, 375,  {.tabIndex = 2}, &frm1::cmdSld_Click},
    {"cmdStart", kind::commandButton, "Пуск",              360,  3600, 1095, 375,  {.tabIndex = 1}, &frm1::cmdStart_Click},
    {"picAnim",  kind::pictureBox,    "",                  480,  120,  2895, 2775,
     {.backColor = Blue, .fillStyle = FillStyle::Solid, .tabIndex = 0}},
};

frm1::frm1() : Form(this, layout) {}

// The slider's position becomes the wait factor; moving the slider alone
// changes nothing.
void frm1::cmdSld_Click()
{
    int32_t position = sld1.Value();
    speed = toByte(position);
}

// One whole animation. The Earth starts just right of the top and moves
// clockwise; 6.28 / 360 radians a step, so each lap falls a little short of
// a full turn.
void frm1::cmdStart_Click()
{
    int16_t laps = 100;
    picAnim.Scale({-10, 10}, {10, -10});
    const int32_t steps = int32_t(laps) * 360;
    for (int32_t i = 1; i <= steps; i++) {
        picAnim.Circle({0, 0}, 8, Yellow); // the orbit, filled with what FillColor was
        picAnim.setFillColor(Yellow);
        picAnim.Circle({0, 0}, 2, Yellow); // the Sun
        picAnim.setFillColor(Cyan);
        double a = i * (6.28 / 360);
        picAnim.Circle({8 * Sin(a), 8 * Cos(a)}, 1, Cyan); // the Earth
        // The wait is the counting itself; volatile, so every count is made.
        const int32_t waitCount = int32_t(speed) * 100000;
        volatile int32_t j = 1;
        while (j <= waitCount)
            j = j + 1;
        picAnim.setFillColor(Blue);
        a = i * (6.28 / 360);
        picAnim.Circle({8 * Sin(a), 8 * Cos(a)}, 1, Blue); // the eraser, in the background colour
    }
}
