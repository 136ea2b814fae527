#include "form3.h"

#include "form1.h"
#include "module1.h"

using namespace rt;

const Layout<Form3> Form3::layout = {
    {"Form3",    kind::form,          "Form3",  60,   345,  8880, 6045, {.startUpPosition = StartUpPosition::ByDesktop}},
    {"Command1", kind::commandButton, "Домики", 6360, 4920, 2535, 735,  {.tabIndex = 0}, &Form3::Command1_Click},
    {"Command2", kind::commandButton, "Назад",  2520, 5040, 1575, 615,  {.tabIndex = 1}, &Form3::Command2_Click},
    {"Command3", kind::commandButton, "Выход",  4320, 5040, 1815, 615,  {.tabIndex = 2}, &Form3::Command3_Click},
};

Form3::Form3() : Form(this, layout) {}

void Form3::Command1_Click()
{
    Scale({0, 170}, {350, 0});
    Домик(10, 50, 50, 10);
    Домик(60, 150, 100, 40);
    Домик(160, 320, 100, 50);
}

void Form3::Command2_Click()
{
    Hide();
    form<Form1>().Show();
}

void Form3::Command3_Click() { End(); }
