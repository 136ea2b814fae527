#include "module1.h"

#include "form3.h"

using namespace rt;

// The same house as Form1's Домик2, drawn on Form3.
void Домик(Variant X1, Variant X2, Variant Y1, float Y2)
{
    Variant M = (X1 + X2) / 2;
    Variant R = Y1 + Y1 / 2;
    Form3& T = form<Form3>();
    T.Line({X1, Y1}, {X2, Y2}, Box);
    T.Line({X1, Y1}, {X2, Y1});
    T.Line({X1, Y1}, {M, R});
    T.Line({M, R}, {X2, Y1});
}
