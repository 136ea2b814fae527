#pragma once
// The forms loaded now, oldest first, as the page sees them. Internal to
// the web front end.
#include "rt/form.h"

#include <vector>

namespace rt::web {
std::vector<Form*> allForms();
}
