#pragma once
// A colour as the programs write it: one 32-bit value.
//  - Below 0x80000000 it is 0x00BBGGRR, red in the low byte.
//  - With the top bit set, the low byte is the index of a colour of the
//    desktop's scheme, looked up in its palette only when something is drawn.
#include <cstdint>

namespace rt {

class Color {
public:
    constexpr Color() = default;
    constexpr explicit Color(uint32_t value) : value_(value) {}

    static constexpr Color fromRgb(uint8_t r, uint8_t g, uint8_t b)
    {
        return Color(uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16);
    }
    static constexpr Color system(uint8_t index) { return Color(0x80000000u | index); }

    constexpr uint32_t value() const { return value_; }
    constexpr bool isSystem() const { return (value_ & 0x80000000u) != 0; }
    constexpr uint8_t systemIndex() const { return uint8_t(value_ & 0xFF); }
    constexpr uint8_t red() const { return uint8_t(value_); }
    constexpr uint8_t green() const { return uint8_t(value_ >> 8); }
    constexpr uint8_t blue() const { return uint8_t(value_ >> 16); }

    constexpr bool operator==(const Color&) const = default;

private:
    uint32_t value_ = 0;
};

// Named colours, written as the programs write them.
inline constexpr Color Black{0x000000};
inline constexpr Color White{0xFFFFFF};
inline constexpr Color Red{0x0000FF};
inline constexpr Color Green{0x00FF00};
inline constexpr Color Blue{0xFF0000};
inline constexpr Color Yellow{0x00FFFF};
inline constexpr Color Cyan{0xFFFF00};
inline constexpr Color Magenta{0xFF00FF};

// Colours of the desktop's scheme (top bit set, index in the low byte),
// looked up in the desktop's palette when something is drawn. Only the
// ones the programs use have names.
namespace DesktopColor {
inline constexpr Color WindowText = Color::system(0x08);  // text on a window
inline constexpr Color Button = Color::system(0x0F);      // a button's face
inline constexpr Color ButtonText = Color::system(0x12);  // a button's caption
inline constexpr Color ToolTip = Color::system(0x18);     // a tooltip's background
}

// The colour of red + 256 × green + 65536 × blue. Components outside 0..255
// are clamped to 0..255, so a component never spills into its neighbour.
Color mixRgb(int red, int green, int blue);

// One of the 16 fixed palette colours; any n outside 0..15 is an
// invalid-argument error.
Color paletteColor(int n);

} // namespace rt
