#pragma once
#include <rt/rt.h>

// The third form: three houses drawn by the module's Домик.
class Form3 : public rt::Form {
public:
    Form3();

private:
    static const rt::Layout<Form3> layout;
    void Command1_Click(); // "Домики"
    void Command2_Click(); // "Назад"
    void Command3_Click(); // "Выход"
};
