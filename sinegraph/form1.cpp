#include "form1.h"

using namespace rt;

const Layout<Form1> Form1::layout = {
    {"Form1",    kind::form,          "Form1",  60,   345,  10035, 8205, {.startUpPosition = StartUpPosition::ByDesktop}},
    {"Picture1", kind::pictureBox,    "",       1080, 1080, 7575,  4695, {.tabIndex = 0}},
    {"Command1", kind::commandButton, "График", 840,  6120, 3975,  975,  {.tabIndex = 1}, &Form1::Command1_Click},
    {"Command2", kind::commandButton, "Выход",  6360, 6360, 2655,  975,  {.tabIndex = 2}, &Form1::Command2_Click},
};

Form1::Form1() : Form(this, layout) {}

// The whole graph, in Picture1's ForeColor. y grows upwards.
void Form1::Command1_Click()
{
    Picture1.Scale({-10, 2}, {10, -2});

    // The curve: one point every 0.01. The step is added up, so rounding
    // makes the last x 9.99999999999966 and the loop sets 2001 points.
    double plotX = -10;
    while (plotX <= 10) {
        Picture1.PSet({plotX, Sin(plotX)});
        plotX = plotX + 0.01;
    }

    // The x axis and its labels: each point puts the pen where Print writes.
    Picture1.Line({-10, 0}, {10, 0});
    for (tick = -10; tick <= 10; tick++) {
        Picture1.PSet({tick, 0});
        Picture1.Print(tick);
    }

    // The y axis and its labels.
    Picture1.Line({0, 2}, {0, -2});
    for (tick = -2; tick <= 2; tick++) {
        Picture1.PSet({0, tick});
        Picture1.Print(tick);
    }
}

void Form1::Command2_Click() { End(); }
