#include "rt/form.h"
#include "surfaceproperties.h"

#include "elements.h"
#include "formwindow.h"

#include <emscripten/emscripten.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <stdexcept>

namespace rt {

namespace {

int pixels(int twips) { return detail::pixelsOfTwips(twips); }

// A picture box's frame is two pixels wide on every side.
constexpr int border = 2;

using detail::applySurfaceProperties;

// The pictures of the boxes, which the public class holds only as pictures.
std::vector<std::unique_ptr<WebPicture>>& boxPictures(const Form* f)
{
    static std::map<const Form*, std::vector<std::unique_ptr<WebPicture>>> all;
    return all[f];
}

} // namespace

Form::Form(const std::vector<LayoutRow>& rows) : Form(rows, new FormWindow) {}

Form::Form(const std::vector<LayoutRow>& rows, FormWindow* window) : Surface(window->picture()), window_(window)
{
    window_->onUserClose = [this] { closedByUser(); };
    build(rows);
}

Form::~Form()
{
    controls_.clear();
    window_->onUserClose = nullptr;
    delete window_;
    boxPictures(this).clear();
}

void Form::build(const std::vector<LayoutRow>& rows)
{
    if (rows.empty() || rows.front().kind != ControlKind::Form)
        throw std::logic_error("a layout table begins with the form's own row");
    const LayoutRow& f = rows.front();
    window_->caption = f.caption;
    const bool stored = f.other.startUpPosition == StartUpPosition::Stored;
    window_->create(stored ? pixels(f.left) : -1, stored ? pixels(f.top) : -1, pixels(f.width), pixels(f.height));
    applySurfaceProperties(*this, *window_->picture(), f.other);

    struct Tab {
        int index;
        int number;
    };
    std::vector<Tab> tabs;
    for (size_t i = 1; i < rows.size(); ++i) {
        const LayoutRow& c = rows[i];
        const int number = int(i);
        const int left = pixels(c.left), top = pixels(c.top), width = pixels(c.width), height = pixels(c.height);
        web::Element e{window_->number(), number, c.caption, c.other.sliderSettings};
        switch (c.kind) {
        case ControlKind::CommandButton: {
            auto button = std::make_unique<Button>(c.name, nullptr, c.onClick);
            web::addElement(*button, e);
            MAIN_THREAD_EM_ASM({ DrawingPage.addButton($0, $1, UTF8ToString($2), UTF8ToString($3), $4, $5, $6, $7); },
                               e.form, number, c.name.c_str(), c.caption.c_str(), left, top, width, height);
            controls_.push_back(std::move(button));
            break;
        }
        case ControlKind::PictureBox: {
            auto& pictures = boxPictures(this);
            pictures.push_back(std::make_unique<WebPicture>(c.other.retention));
            WebPicture& picture = *pictures.back();
            picture.resize(std::max(0, width - 2 * border), std::max(0, height - 2 * border));
            auto box = std::make_unique<PictureBox>(c.name, nullptr, &picture);
            web::addElement(*box, e);
            MAIN_THREAD_EM_ASM({ DrawingPage.addPicture($0, $1, UTF8ToString($2), $3, $4, $5, $6, $7); }, e.form,
                               number, c.name.c_str(), picture.number(), left, top, width, height);
            applySurfaceProperties(*box, picture, c.other);
            controls_.push_back(std::move(box));
            break;
        }
        case ControlKind::Slider: {
            const SliderSettings& s = c.other.sliderSettings;
            auto slider = std::make_unique<Slider>(c.name, nullptr);
            web::addElement(*slider, e);
            MAIN_THREAD_EM_ASM(
                { DrawingPage.addSlider($0, $1, UTF8ToString($2), $3, $4, $5, $6, $7, $8, $9, $10, $11); }, e.form,
                number, c.name.c_str(), s.min, s.max, s.smallChange, s.largeChange, s.value, left, top, width, height);
            controls_.push_back(std::move(slider));
            break;
        }
        case ControlKind::Form:
            throw std::logic_error("a layout table has one form row");
        }
        tabs.push_back({c.other.tabIndex.value_or(int(i)), number});
    }
    std::stable_sort(tabs.begin(), tabs.end(), [](const Tab& a, const Tab& b) { return a.index < b.index; });
    for (const Tab& t : tabs)
        MAIN_THREAD_EM_ASM({ DrawingPage.tabNext($0, $1); }, window_->number(), t.number);
}

void Form::Show()
{
    const bool first = !shownBefore_;
    shownBefore_ = true;
    window_->show();
    if (first)
        MAIN_THREAD_EM_ASM({ DrawingPage.focusFirst($0); }, window_->number());
}

void Form::Hide()
{
    window_->hide();
    windowHidden();
}

void Form::windowHidden()
{
    // What was drawn is not kept while the form is out of sight.
    window_->picture()->forget();
    for (const auto& p : boxPictures(this))
        p->forget();
}

void Form::closeForEnd() { window_->hide(); }

bool Form::isVisible() const { return window_->visible; }
std::string Form::caption() const { return window_->caption; }

} // namespace rt
