#include "frm1.h"

using namespace rt;

const Layout<frm1> frm1::layout = {
    {"frm1",      kind::form,          "Графический редактор",      2910, 2400, 6375, 4605, {.backColor = Color{0x004040}}},
    {"cmdScale",  kind::commandButton, "Система координат",         120,  240,  1695, 495,  {.tabIndex = 0}, &frm1::cmdScale_Click},
    {"cmdPoint",  kind::commandButton, "Точка",                     120,  960,  1695, 495,  {.tabIndex = 5}, &frm1::cmdPoint_Click},
    {"cmdLine",   kind::commandButton, "Линия",                     120,  1680, 1695, 495,  {.tabIndex = 2}, &frm1::cmdLine_Click},
    {"cmdLineB",  kind::commandButton, "Прямоугольник",             120,  2400, 1695, 495,  {.tabIndex = 3}, &frm1::cmdLineB_Click},
    {"cmdLineBF", kind::commandButton, "Закрашенный прямоугольник", 120,  3120, 1695, 495,  {.tabIndex = 4}, &frm1::cmdLineBF_Click},
    {"cmdCircle", kind::commandButton, "Окружность",                120,  3840, 1695, 495,  {.tabIndex = 6}, &frm1::cmdCircle_Click},
    {"picPaint",  kind::pictureBox,    "",                          2160, 240,  4000, 4000,
     {.backColor = White, .drawWidth = 5, .scale = DesignScale{0, 0, 1.1287498, 1}, .tabIndex = 1,
      .retention = Retention::Kept}}, // an editor's picture survives being covered or minimised
};

frm1::frm1() : Form(this, layout) {}

// x from 0 to 100 left to right, y from 0 to 100 bottom to top.
void frm1::cmdScale_Click() { picPaint.Scale({0, 100}, {100, 0}); }

// A red dot, 5 pixels across.
void frm1::cmdPoint_Click()
{
    x1 = InputBox("Введите координату Х", "Координата X");
    y1 = InputBox("Введите координату Y", "Координата Y");

    const float y = toSingle(y1);
    const float x = toSingle(x1);
    picPaint.PSet({x, y}, Red);
}

// A line in one of the 16 palette colours.
void frm1::cmdLine_Click()
{
    askCorners();
    colorNumber = leadingNumber(InputBox("Введите цвет", "Цвет"));

    const Color color = paletteColor(toInt16(colorNumber));
    const auto [from, to] = corners();
    picPaint.Line(from, to, color);
}

// A circle outline; the radius is in x units.
void frm1::cmdCircle_Click()
{
    const Variant x = InputBox("Введите координату Х", "Координата X");
    const Variant y = InputBox("Введите координату Y", "Координата Y");
    radius = InputBox("Введите величину радиуса", "Радиус");
    askIntensities();

    const Color color = intensityColor();
    const float r = toSingle(radius);
    const float centreY = toSingle(y);
    const float centreX = toSingle(x);
    picPaint.Circle({centreX, centreY}, r, color);
}

// The outline of the rectangle with these opposite corners.
void frm1::cmdLineB_Click()
{
    askCorners();
    askIntensities();

    const Color color = intensityColor();
    const auto [from, to] = corners();
    picPaint.Line(from, to, color, Box);
}

// The same rectangle, filled.
void frm1::cmdLineBF_Click()
{
    askCorners();
    askIntensities();

    const Color color = intensityColor();
    const auto [from, to] = corners();
    picPaint.Line(from, to, color, BoxFilled);
}

// Two points as typed: nothing is checked until the figure is drawn.
void frm1::askCorners()
{
    x1 = InputBox("Введите координату Х1", "Координата X1");
    y1 = InputBox("Введите координату Y1", "Координата Y1");
    x2 = InputBox("Введите координату Х2", "Координата X2");
    y2 = InputBox("Введите координату Y2", "Координата Y2");
}

// Each intensity is the number the answer begins with; blue must fit a byte
// at once.
void frm1::askIntensities()
{
    red = leadingNumber(InputBox("Введите интенсивность красного цвета", "Красный цвет"));
    green = leadingNumber(InputBox("Введите интенсивность зеленого цвета", "Зеленый цвет"));
    blue = toByte(leadingNumber(InputBox("Введите интенсивность синего цвета", "Синий цвет")));
}

// red + 256 × green + 65536 × blue; green is rounded before red.
Color frm1::intensityColor() const
{
    const int16_t g = toInt16(green);
    const int16_t r = toInt16(red);
    return mixRgb(r, g, blue);
}

// The corners converted in the order y2, x2, y1, x1.
frm1::Corners frm1::corners() const
{
    const float toY = toSingle(y2);
    const float toX = toSingle(x2);
    const float fromY = toSingle(y1);
    const float fromX = toSingle(x1);
    return {{fromX, fromY}, {toX, toY}};
}
