#pragma once
// How large a picture a surface keeps. Pure C++.
#include <cstdint>

namespace rt {

// The largest picture a surface keeps, in device pixels: what a full 8K
// screen needs (7680 × 4320: a 3840 × 2160 desktop at ratio 2), no side
// longer than 7680; 127 MiB. A larger surface keeps the top left part of
// that size, draws only there and shows its background beyond it.
inline constexpr int kPictureSideLimit = 7680;
inline constexpr std::int64_t kPicturePixelLimit = std::int64_t(7680) * 4320;

} // namespace rt
