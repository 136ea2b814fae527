#include "form1.h"

using namespace rt;

const Layout<Form1> Form1::layout = {
    {"Form1",    kind::form,          "Form1", 60,   450,  9360, 6705,
     {.backColor = DesktopColor::ToolTip, .foreColor = DesktopColor::ToolTip,
      .fillColor = White, .startUpPosition = StartUpPosition::ByDesktop}},
    {"Picture1", kind::pictureBox,    "",      960,  360,  6975, 3255, {.backColor = DesktopColor::WindowText, .tabIndex = 0}},
    {"Command1", kind::commandButton, "Пуск",  480,  5280, 2775, 735,  {.tabIndex = 1}, &Form1::Command1_Click},
    {"Command2", kind::commandButton, "Выход", 5760, 5280, 2655, 855,  {.tabIndex = 2}, &Form1::Command2_Click},
};

Form1::Form1() : Form(this, layout) {}

// The ring moves one unit to the right after each pause. x runs from −10 at
// the left edge to 10 at the right edge; y = 0 is the centre line.
void Form1::Command1_Click()
{
    Picture1.Scale({-10, 10}, {10, -10});
    for (circleX = -10; circleX <= 10; circleX++) {
        Picture1.Circle({circleX, 0}, 1, White);
        // The pause is the counting itself: 100 000 000 increments of the field.
        delayCount = 1;
        while (delayCount <= 100000000)
            delayCount = delayCount + 1;
        Picture1.Circle({circleX, 0}, 1, Black); // covers the white ring exactly
    }
}

void Form1::Command2_Click() { End(); }
