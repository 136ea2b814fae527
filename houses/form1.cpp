#include "form1.h"

#include "form2.h"
#include "form3.h"

using namespace rt;

const Layout<Form1> Form1::layout = {
    {"Form1",    kind::form,          "Form1",                 60,   345,  9135, 5805, {.startUpPosition = StartUpPosition::ByDesktop}},
    {"Command1", kind::commandButton, "Стена",                 6600, 240,  2295, 495,  {.tabIndex = 0}, &Form1::Command1_Click},
    {"Command2", kind::commandButton, "Крыша",                 6600, 960,  2295, 495,  {.tabIndex = 1}, &Form1::Command2_Click},
    {"Command3", kind::commandButton, "Показать вторую форму", 6600, 1800, 2295, 495,  {.tabIndex = 2}, &Form1::Command3_Click},
    {"Command4", kind::commandButton, "Показать третью форму", 6600, 2640, 2295, 495,  {.tabIndex = 3}, &Form1::Command4_Click},
    {"Command5", kind::commandButton, "Выход",                 6600, 3720, 2295, 495,  {.tabIndex = 4}, &Form1::Command5_Click},
};

Form1::Form1() : Form(this, layout) {}

// The wall: a box 200 units wide and 80 high. y grows upwards.
void Form1::Command1_Click()
{
    Scale({0, 170}, {350, 0});
    Line({20, 100}, {220, 20}, Box);
}

// The roof: its base on the wall's top edge, then the two slopes.
void Form1::Command2_Click()
{
    Scale({0, 170}, {350, 0});
    Line({20, 100}, {220, 100});
    Line({20, 100}, {120, 150});
    Line({120, 150}, {220, 100});
}

void Form1::Command3_Click() { form<Form2>().Show(); }
void Form1::Command4_Click() { form<Form3>().Show(); }
void Form1::Command5_Click() { End(); }

// A house on Form2: wall, roof base, and the slopes up to the ridge above
// the wall's middle. The roof is half as high as Y1 stands above y = 0.
void Form1::Домик2(Variant X1, Variant X2, Variant Y1, float Y2)
{
    Variant M = (X1 + X2) / 2;
    Variant R = Y1 + Y1 / 2;
    Form2& T = form<Form2>();
    T.Line({X1, Y1}, {X2, Y2}, Box);
    T.Line({X1, Y1}, {X2, Y1});
    T.Line({X1, Y1}, {M, R});
    T.Line({M, R}, {X2, Y1});
}
