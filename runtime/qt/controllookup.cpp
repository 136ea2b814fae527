// A form's controls by their names, and the error that says what the form
// has where the name or the kind is wrong: the same in every front end.
#include "rt/form.h"

#include "rt/error.h"

#include <string>

namespace rt {

namespace {

// How a report names a kind of control: the accessor that asks for one,
// and the words for one, for one missing, for several and for none.
struct KindWords {
    const char* accessor;
    const char* one;
    const char* ofOne;
    const char* several;
    const char* ofNone;
};
template <class C>
constexpr KindWords words = {};
template <>
constexpr KindWords words<Button> = {"button", "кнопка", "кнопки", "кнопки", "кнопок"};
template <>
constexpr KindWords words<PictureBox> = {"picture", "поле рисунка", "поля рисунка", "поля рисунка", "полей рисунка"};
template <>
constexpr KindWords words<Slider> = {"slider", "ползунок", "ползунка", "ползунки", "ползунков"};

const char* kindOf(const Control& c)
{
    if (dynamic_cast<const Button*>(&c))
        return words<Button>.one;
    if (dynamic_cast<const PictureBox*>(&c))
        return words<PictureBox>.one;
    if (dynamic_cast<const Slider*>(&c))
        return words<Slider>.one;
    return "элемент управления";
}

// The control of that name and kind; else the error says what was asked
// for and what the form has instead.
template <class C>
C& named(const Form& form, const std::string& name)
{
    const KindWords& w = words<C>;
    const std::string asked = std::string(w.accessor) + "(\"" + name + "\"): ";
    std::string ofKind;
    for (const auto& c : form.controls()) {
        if (c->name() == name) {
            if (auto* found = dynamic_cast<C*>(c.get()))
                return *found;
            throw RuntimeError(ErrorCode::TypeMismatch, asked + "«" + name + "» на форме «" + form.caption() + "» — " +
                                                            kindOf(*c) + ", а не " + w.one);
        }
        if (dynamic_cast<const C*>(c.get()))
            ofKind += (ofKind.empty() ? "«" : ", «") + c->name() + "»";
    }
    const std::string has = ofKind.empty() ? std::string(w.ofNone) + " на ней нет" : w.several + (" на ней: " + ofKind);
    throw RuntimeError(ErrorCode::ControlNotFound,
                       asked + "на форме «" + form.caption() + "» нет " + w.ofOne + " «" + name + "»; " + has);
}

} // namespace

Button& Form::button(const std::string& name) { return named<Button>(*this, name); }
PictureBox& Form::picture(const std::string& name) { return named<PictureBox>(*this, name); }
Slider& Form::slider(const std::string& name) { return named<Slider>(*this, name); }

} // namespace rt
