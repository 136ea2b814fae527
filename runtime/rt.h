#pragma once
// Everything a program uses.
#include "color.h"
#include "controls.h"
#include "desktop.h"
#include "error.h"
#include "form.h"
#include "layout.h"
#include "surface.h"
#include "value.h"

using rt::Variant;
