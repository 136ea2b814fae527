#pragma once
#include <rt/rt.h>

// One form: the Earth circles the Sun, 100 laps of 360 steps, each step
// waiting as long as the slider said when "Скорость вращения" was clicked.
class frm1 : public rt::Form {
public:
    frm1();

    uint8_t speed = 0; // every step waits speed × 100000 counts

private:
    static const rt::Layout<frm1> layout;
    rt::PictureBox& picAnim = picture("picAnim");
    rt::Slider& sld1 = slider("sld1");
    void cmdSld_Click();   // "Скорость вращения"
    void cmdStart_Click(); // "Пуск"
};
