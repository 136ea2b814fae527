#pragma once
#include <rt/rt.h>

// The graphics editor: six commands that ask for a figure in input boxes and
// draw it on picPaint.
class frm1 : public rt::Form {
public:
    frm1();

    rt::PictureBox& picPaint = picture("picPaint");

    // The answers of the commands. Coordinates stay as typed text until a
    // command draws; colour answers are numbers from the moment they arrive.
    Variant x1;
    Variant x2;
    Variant y1;
    Variant y2;
    Variant colorNumber;
    Variant red;
    Variant green;
    uint8_t blue = 0;
    Variant radius;

private:
    static const rt::Layout<frm1> layout;
    void cmdScale_Click();  // "Система координат"
    void cmdPoint_Click();  // "Точка"
    void cmdLine_Click();   // "Линия"
    void cmdCircle_Click(); // "Окружность"
    void cmdLineB_Click();  // "Прямоугольник"
    void cmdLineBF_Click(); // "Закрашенный прямоугольник"

    // What line, box and filled box share.
    void askCorners();
    void askIntensities();
    rt::Color intensityColor() const;
    struct Corners {
        rt::Point from, to;
    };
    Corners corners() const;
};
