#include "rt/controls.h"

#include "elements.h"
#include "rt/program.h"

#include <emscripten/emscripten.h>

#include <algorithm>
#include <map>

namespace rt {

namespace web {

namespace {
std::map<const Control*, Element>& elements()
{
    static auto* all = new std::map<const Control*, Element>;
    return *all;
}
} // namespace

Element& element(const Control& c) { return elements()[&c]; }
void addElement(const Control& c, Element e) { elements()[&c] = std::move(e); }
void removeElement(const Control& c) { elements().erase(&c); }

} // namespace web

Control::~Control() { web::removeElement(*this); }

void Button::click()
{
    if (onClick_)
        dispatch(onClick_, name());
}

std::string Button::caption() const { return web::element(*this).caption; }

int Slider::Value() const { return web::element(*this).slider.value; }

void Slider::setValue(int v)
{
    web::Element& e = web::element(*this);
    e.slider.value = std::clamp(v, std::min(e.slider.min, e.slider.max), std::max(e.slider.min, e.slider.max));
    MAIN_THREAD_EM_ASM({ DrawingPage.setSlider($0, $1, $2); }, e.form, e.number, e.slider.value);
}

int Slider::Min() const { return web::element(*this).slider.min; }
int Slider::Max() const { return web::element(*this).slider.max; }
int Slider::SmallChange() const { return web::element(*this).slider.smallChange; }
int Slider::LargeChange() const { return web::element(*this).slider.largeChange; }

} // namespace rt
