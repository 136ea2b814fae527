#include "rt/controls.h"

#include "rt/program.h"

#include <QPushButton>
#include <QSlider>

namespace rt {

Control::~Control() = default;

void Button::click()
{
    if (onClick_)
        dispatch(onClick_, name());
}

std::string Button::caption() const
{
    return static_cast<QPushButton*>(widget())->text().toStdString();
}

static QSlider* slider(QWidget* w) { return static_cast<QSlider*>(w); }
int Slider::Value() const { return slider(widget())->value(); }
void Slider::setValue(int v) { slider(widget())->setValue(v); }
int Slider::Min() const { return slider(widget())->minimum(); }
int Slider::Max() const { return slider(widget())->maximum(); }
int Slider::SmallChange() const { return slider(widget())->singleStep(); }
int Slider::LargeChange() const { return slider(widget())->pageStep(); }

} // namespace rt
