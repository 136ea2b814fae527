#pragma once
// What the web front end keeps of each control beside the public class:
// the numbers the page knows it by, a button's caption, a slider's
// settings and position. Internal to the web front end.
#include "rt/controls.h"
#include "rt/layout.h"

#include <string>

namespace rt::web {

struct Element {
    int form = 0, number = 0;
    std::string caption;
    SliderSettings slider;
};

Element& element(const Control& c);
void addElement(const Control& c, Element e);
void removeElement(const Control& c);

} // namespace rt::web
