#pragma once
// A form's layout table: one row for the form, one per control, positions
// and sizes in twips, as plain data.
#include <rt/color.h>
#include <rt/drawing.h>

#include <optional>
#include <vector>

namespace rt {

enum class ControlKind { Form, CommandButton, PictureBox, Slider };
namespace kind {
inline constexpr ControlKind form = ControlKind::Form;
inline constexpr ControlKind commandButton = ControlKind::CommandButton;
inline constexpr ControlKind pictureBox = ControlKind::PictureBox;
inline constexpr ControlKind slider = ControlKind::Slider;
}

// Where a form opens: at the position its row stores, or where the desktop
// places it.
enum class StartUpPosition { Stored, ByDesktop };

struct DesignScale {
    double left = 0, top = 0, width = 1, height = 1;
};

struct SliderSettings {
    int min = 0, max = 10, smallChange = 1, largeChange = 5, value = 0;
};

// The "Other properties" column: only what a row sets.
struct Properties {
    std::optional<Color> backColor;
    std::optional<Color> foreColor;
    std::optional<Color> fillColor;
    std::optional<FillStyle> fillStyle;
    std::optional<int> drawWidth;
    std::optional<DesignScale> scale;
    StartUpPosition startUpPosition = StartUpPosition::Stored;
    std::optional<int> tabIndex;  // else the row order
    Retention retention = Retention::Lost;
    SliderSettings sliderSettings = {};
};

// One row; F is the form class, whose member function handles the Click.
template <class F>
struct Row {
    const char* name;
    ControlKind kind;
    const char* caption;
    int left, top, width, height;
    Properties other = {};
    void (F::*onClick)() = nullptr;
};

template <class F>
using Layout = std::vector<Row<F>>;

} // namespace rt
