#include "rt/form.h"
#include "surfaceproperties.h"

#include "canvas.h"
#include "rt/desktop.h"
#include "formwindow.h"
#include "identity.h"
#include "picture/picturemenu.h"
#include "screenfit.h"

#include <QSlider>
#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace rt {

namespace {

int pixels(int twips) { return detail::pixelsOfTwips(twips); }

using detail::applySurfaceProperties;

} // namespace

Form::Form(const std::vector<LayoutRow>& rows) : Form(rows, new FormWindow) {}

Form::Form(const std::vector<LayoutRow>& rows, FormWindow* window)
    : Surface(window->canvas()), window_(window)
{
    window_->onUserClose = [this] { closedByUser(); };
    window_->onMinimised = [this] { windowHidden(); };
    build(rows);
    PictureMenu::attach(*window_); // save, copy, print, grid and readout on every surface
}

Form::~Form()
{
    controls_.clear();
    window_->onUserClose = nullptr;
    window_->onMinimised = nullptr;
    detail::releaseDialogsOf(window_);
    delete window_;
}

void Form::build(const std::vector<LayoutRow>& rows)
{
    if (rows.empty() || rows.front().kind != ControlKind::Form)
        throw std::logic_error("a layout table begins with the form's own row");
    const LayoutRow& f = rows.front();
    window_->setWindowTitle(QString::fromUtf8(f.caption));
    window_->resize(pixels(f.width), pixels(f.height)); // the client area
    window_->canvas()->setGeometry(0, 0, pixels(f.width), pixels(f.height));
    if (f.other.startUpPosition == StartUpPosition::Stored)
        window_->move(pixels(f.left), pixels(f.top));
    applySurfaceProperties(*this, *window_->canvas(), f.other);

    struct Tab {
        int index;
        size_t row;
        QWidget* widget;
    };
    std::vector<Tab> tabs;
    for (size_t i = 1; i < rows.size(); ++i) {
        const LayoutRow& c = rows[i];
        const QRect geometry(pixels(c.left), pixels(c.top), pixels(c.width), pixels(c.height));
        QWidget* widget = nullptr;
        switch (c.kind) {
        case ControlKind::CommandButton: {
            auto* b = new WrapButton(QString::fromUtf8(c.caption), window_);
            b->setAutoDefault(true); // Enter presses the focused button
            b->setFocusPolicy(Qt::StrongFocus);
            auto button = std::make_unique<Button>(c.name, b, c.onClick);
            Button* raw = button.get();
            QObject::connect(b, &QPushButton::clicked, b, [raw] { raw->click(); });
            controls_.push_back(std::move(button));
            widget = b;
            break;
        }
        case ControlKind::PictureBox: {
            auto* frame = new PictureFrame(window_, c.other.retention);
            frame->setGeometry(geometry);
            auto picture = std::make_unique<PictureBox>(c.name, frame, frame->canvas());
            applySurfaceProperties(*picture, *frame->canvas(), c.other);
            controls_.push_back(std::move(picture));
            widget = frame;
            break;
        }
        case ControlKind::Slider: {
            auto* s = new QSlider(Qt::Horizontal, window_);
            const SliderSettings& set = c.other.sliderSettings;
            s->setRange(set.min, set.max);
            s->setSingleStep(set.smallChange);
            s->setPageStep(set.largeChange);
            s->setValue(set.value);
            s->setTickPosition(QSlider::TicksBelow);
            s->setTickInterval(1);
            s->setFocusPolicy(Qt::StrongFocus);
            controls_.push_back(std::make_unique<Slider>(c.name, s));
            widget = s;
            break;
        }
        case ControlKind::Form:
            throw std::logic_error("a layout table has one form row");
        }
        widget->setGeometry(geometry);
        widget->setObjectName(QString::fromUtf8(c.name));
        tabs.push_back({c.other.tabIndex.value_or(int(i)), i, widget});
    }
    std::stable_sort(tabs.begin(), tabs.end(), [](const Tab& a, const Tab& b) { return a.index < b.index; });
    for (size_t i = 1; i < tabs.size(); ++i)
        QWidget::setTabOrder(tabs[i - 1].widget, tabs[i].widget);
    if (!tabs.empty())
        firstFocus_ = tabs.front().widget;
}

void Form::Show()
{
    const bool first = !shownBefore_;
    shownBefore_ = true;
    fitOnScreen(*window_);
    window_->show();
    giveApplicationProgramIcon(); // for the windows that come after
    window_->raise();
    window_->activateWindow();
    if (first && firstFocus_)
        firstFocus_->setFocus(); // focus starts on the first control in tab order
}

void Form::Hide()
{
    window_->hide();
    windowHidden();
}

void Form::windowHidden()
{
    // What was drawn is not kept while the form is out of sight.
    window_->canvas()->loseUnkeptPicture();
    for (const auto& c : controls_)
        if (auto* p = dynamic_cast<PictureBox*>(c.get()))
            p->canvas().loseUnkeptPicture();
}

void Form::closeForEnd()
{
    window_->closingByProgram = true;
    window_->hide();
}

bool Form::isVisible() const { return window_->isVisible(); }
std::string Form::caption() const { return window_->windowTitle().toStdString(); }

} // namespace rt
