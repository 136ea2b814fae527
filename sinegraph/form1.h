#pragma once
#include <rt/rt.h>

// The sine graph: y = sin x from −10 to 10 with both axes and their labels.
class Form1 : public rt::Form {
public:
    Form1();

    rt::PictureBox& Picture1 = picture("Picture1");
    int16_t tick = 0; // the counter of both label loops; 3 after a drawing

private:
    static const rt::Layout<Form1> layout;
    void Command1_Click(); // "График"
    void Command2_Click(); // "Выход"
};
