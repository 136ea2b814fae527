#pragma once
#include <rt/rt.h>

// Draws one house on Form3.
void Домик(Variant X1, Variant X2, Variant Y1, float Y2);
