#pragma once
// Scanning a row of 32-bit pixels for the first or the last pixel that is
// not of a given colour, and filling part of a row with one colour.
// Animations fill large areas that mostly have the colour already; at a
// device ratio of 2 most stretches are a few dozen pixels long, and their
// ends fall anywhere. So rows are passed four or eight pixels at a time,
// the stretch's last few pixels too (in a block that overlaps the ones
// before it), and a block's first or last other pixel is read off its mask:
// no pixel-by-pixel loop whose end the processor cannot foresee. Pure C++;
// SSE2 where the compiler targets it.
#include <algorithm>
#include <bit>
#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace rt::pixelrow {

#if defined(__SSE2__)
namespace detail {
// Bit i set where the pixel at p + i is not c (repeated), for i in 0..3.
inline unsigned othersInFour(const uint32_t* p, __m128i c)
{
    const __m128i same = _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), c);
    return unsigned(_mm_movemask_ps(_mm_castsi128_ps(same))) ^ 0xFu;
}
// The same for i in 0..7.
inline unsigned othersInEight(const uint32_t* p, __m128i c) { return othersInFour(p, c) | othersInFour(p + 4, c) << 4; }
inline int lowest(unsigned mask) { return std::countr_zero(mask); }
inline int highest(unsigned mask) { return std::bit_width(mask) - 1; }
inline void four(uint32_t* p, __m128i c) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), c); }
} // namespace detail
#endif

// The first x in from..to with row[x] != c, or to + 1. Reads no pixel
// outside from..to.
inline int firstOther(const uint32_t* row, int from, int to, uint32_t c)
{
    if (from > to || row[from] != c) // a figure over another: the common case
        return from;
#if defined(__SSE2__)
    using namespace detail;
    const int n = to - from + 1;
    if (n >= 8) {
        const __m128i cc = _mm_set1_epi32(int(c));
        int x = from;
        for (; x + 7 <= to; x += 8)
            if (const unsigned m = othersInEight(row + x, cc))
                return x + lowest(m);
        if (x <= to)
            if (const unsigned m = othersInEight(row + to - 7, cc))
                return to - 7 + lowest(m);
        return to + 1;
    }
    if (n >= 4) {
        const __m128i cc = _mm_set1_epi32(int(c));
        if (const unsigned m = othersInFour(row + from, cc))
            return from + lowest(m);
        if (const unsigned m = othersInFour(row + to - 3, cc))
            return to - 3 + lowest(m);
        return to + 1;
    }
#endif
    int x = from + 1;
    while (x <= to && row[x] == c)
        ++x;
    return x;
}

// The last x in from..to with row[x] != c, or from - 1. Reads no pixel
// outside from..to.
inline int lastOther(const uint32_t* row, int from, int to, uint32_t c)
{
    if (from > to || row[to] != c)
        return to;
#if defined(__SSE2__)
    using namespace detail;
    const int n = to - from + 1;
    if (n >= 8) {
        const __m128i cc = _mm_set1_epi32(int(c));
        int x = to;
        for (; x - 7 >= from; x -= 8)
            if (const unsigned m = othersInEight(row + x - 7, cc))
                return x - 7 + highest(m);
        if (x >= from)
            if (const unsigned m = othersInEight(row + from, cc))
                return from + highest(m);
        return from - 1;
    }
    if (n >= 4) {
        const __m128i cc = _mm_set1_epi32(int(c));
        if (const unsigned m = othersInFour(row + to - 3, cc))
            return to - 3 + highest(m);
        if (const unsigned m = othersInFour(row + from, cc))
            return from + highest(m);
        return from - 1;
    }
#endif
    int x = to - 1;
    while (x >= from && row[x] == c)
        --x;
    return x;
}

// Sets row[from..to] to c; from <= to. Writes no pixel outside them.
inline void fill(uint32_t* row, int from, int to, uint32_t c)
{
#if defined(__SSE2__)
    using namespace detail;
    const int n = to - from + 1;
    if (n >= 8) {
        const __m128i cc = _mm_set1_epi32(int(c));
        for (int x = from; x < to - 7; x += 8) {
            four(row + x, cc);
            four(row + x + 4, cc);
        }
        four(row + to - 7, cc);
        four(row + to - 3, cc);
        return;
    }
    if (n >= 4) {
        const __m128i cc = _mm_set1_epi32(int(c));
        four(row + from, cc);
        four(row + to - 3, cc);
        return;
    }
    // One to three pixels.
    row[from] = c;
    row[from + n / 2] = c;
    row[to] = c;
#else
    std::fill(row + from, row + to + 1, c);
#endif
}

} // namespace rt::pixelrow
