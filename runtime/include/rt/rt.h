#pragma once
// Everything a program uses.
//
// The casing rule: what a program's listing calls keeps the listing's
// casing: the graphics methods (Scale, Line, Circle, PSet, Print, Cls), the
// form's Show and Hide, InputBox, End, the conversions' Sin and Cos, and the
// properties. A property reads with its listing name and is set with `set`
// and that name: FillColor() and setFillColor(c), FillStyle() and
// setFillStyle(s), Value() and setValue(v). Everything else is the run
// time's own and is written in lower camel case (toSingle, toInt16,
// paletteColor, form<F>()); types are upper camel case.
#include <rt/color.h>
#include <rt/controls.h>
#include <rt/desktop.h>
#include <rt/error.h>
#include <rt/form.h>
#include <rt/layout.h>
#include <rt/program.h>
#include <rt/surface.h>
#include <rt/value.h>

using rt::Variant;
