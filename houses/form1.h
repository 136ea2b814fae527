#pragma once
#include <rt/rt.h>

// The main form: wall, roof, the two house forms, and the way out.
class Form1 : public rt::Form {
public:
    Form1();
    // Draws one house on Form2.
    void Домик2(Variant X1, Variant X2, Variant Y1, float Y2);

private:
    static const rt::Layout<Form1> layout;
    void Command1_Click(); // "Стена"
    void Command2_Click(); // "Крыша"
    void Command3_Click(); // "Показать вторую форму"
    void Command4_Click(); // "Показать третью форму"
    void Command5_Click(); // "Выход"
};
