#pragma once
#include <rt/rt.h>

// The second form: three houses drawn by Form1's Домик2.
class Form2 : public rt::Form {
public:
    Form2();

private:
    static const rt::Layout<Form2> layout;
    void Command1_Click(); // "Домики"
    void Command2_Click(); // "Назад"
};
