#include "form2.h"

#include "form1.h"

using namespace rt;

const Layout<Form2> Form2::layout = {
    {"Form2",    kind::form,          "Form2",  60,   345,  9060, 6180, {.startUpPosition = StartUpPosition::ByDesktop}},
    {"Command1", kind::commandButton, "Домики", 6360, 5280, 2655, 615,  {.tabIndex = 0}, &Form2::Command1_Click},
    {"Command2", kind::commandButton, "Назад",  3480, 5400, 2535, 495,  {.tabIndex = 1}, &Form2::Command2_Click},
};

Form2::Form2() : Form(this, layout) {}

void Form2::Command1_Click()
{
    Scale({0, 170}, {350, 0});
    Form1& main = form<Form1>();
    main.Домик2(10, 50, 50, 10);
    main.Домик2(60, 150, 100, 40);
    main.Домик2(160, 320, 110, 50); // 10 units taller than on Form3
}

void Form2::Command2_Click()
{
    Hide();
    form<Form1>().Show();
}
