#pragma once
#include <rt/rt.h>

// One form: a white ring steps across a black picture, held at each place
// for a counted pause.
class Form1 : public rt::Form {
public:
    Form1();

    int16_t circleX = 0;             // the ring's centre, −10..10 during a run, 11 after it
    volatile int32_t delayCount = 0; // the pause counter; volatile, so every count is made

private:
    static const rt::Layout<Form1> layout;
    rt::PictureBox& Picture1 = picture("Picture1");
    void Command1_Click(); // "Пуск"
    void Command2_Click(); // "Выход"
};
