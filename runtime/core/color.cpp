#include "rt/color.h"

#include "rt/error.h"

#include <algorithm>
#include <array>
#include <string>

namespace rt {

Color mixRgb(int red, int green, int blue)
{
    auto clamp = [](int c) { return uint8_t(std::clamp(c, 0, 255)); };
    return Color::fromRgb(clamp(red), clamp(green), clamp(blue));
}

Color paletteColor(int n)
{
    // The classic 16-colour palette: dark colours, then their bright twins.
    static constexpr std::array<uint32_t, 16> palette = {
        0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
        0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
    };
    if (n < 0 || n > 15)
        throw RuntimeError(ErrorCode::InvalidArgument,
                           "номер цвета палитры " + std::to_string(n) + " — вне 0..15");
    return Color(palette[size_t(n)]);
}

} // namespace rt
