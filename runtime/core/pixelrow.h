#pragma once
// Scanning a row of 32-bit pixels for the first or the last pixel that is
// not of a given colour. Animations fill large areas that mostly have the
// colour already; such stretches are passed eight pixels at a time. Pure
// C++; SSE2 where the compiler targets it.
#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace rt::pixelrow {

#if defined(__SSE2__)
namespace detail {
// Whether the eight pixels at p all have the colour repeated in c.
inline bool allEight(const uint32_t* p, __m128i c)
{
    const __m128i x = _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), c);
    const __m128i y = _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 4)), c);
    return _mm_movemask_epi8(_mm_and_si128(x, y)) == 0xFFFF;
}
} // namespace detail
#endif

// The first x in from..to with row[x] != c, or to + 1.
inline int firstOther(const uint32_t* row, int from, int to, uint32_t c)
{
    if (from <= to && row[from] != c) // a figure over another: the common case
        return from;
    int x = from;
#if defined(__SSE2__)
    const __m128i cc = _mm_set1_epi32(int(c));
    while (x + 7 <= to && detail::allEight(row + x, cc))
        x += 8;
#endif
    while (x <= to && row[x] == c)
        ++x;
    return x;
}

// The last x in from..to with row[x] != c, or from - 1.
inline int lastOther(const uint32_t* row, int from, int to, uint32_t c)
{
    if (from <= to && row[to] != c)
        return to;
    int x = to;
#if defined(__SSE2__)
    const __m128i cc = _mm_set1_epi32(int(c));
    while (x - 7 >= from && detail::allEight(row + x - 7, cc))
        x -= 8;
#endif
    while (x >= from && row[x] == c)
        --x;
    return x;
}

} // namespace rt::pixelrow
