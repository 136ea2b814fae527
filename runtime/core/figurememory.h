#pragma once
// What a picture remembers between figures, so that a figure drawn again
// exactly as before costs only where its pixels were changed since: the
// stretches a few recent figures covered, and for every row where and by
// which figure its pixels last changed. Animations redraw the same large
// figures at every step (the orrery's orbit and Sun) while only a little of
// them is touched in between, and draw over a figure in another colour
// (an eraser), which then needs no geometry of its own. Pure C++; the
// Raster uses it.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace rt {

class FigureMemory {
public:
    // Pictures at most this wide: the memory keeps columns in 16 bits.
    static constexpr int kWidest = 32767;

    // A figure as the Raster draws it: its shape, its parameters in device
    // pixels, its colour. The same shape only when every parameter is equal
    // bit for bit.
    struct Key {
        uint32_t shape = 0;
        uint32_t color = 0;
        double p[5] = {};
        bool sameShape(const Key& o) const;
    };
    // Pixels x0..x1 of row y, inside the picture.
    struct Stretch {
        int y, x0, x1;
    };

    // Forgets every figure: something other than the Raster wrote pixels,
    // or the picture is another.
    void forget();

    // What a figure covered when it was drawn: its stretches in drawing
    // order and, when they run down the rows, where each row's begin.
    struct Recorded {
        std::vector<Stretch> stretches;
        bool indexed = false;         // the stretches' rows never go back up
        int top = 0;                  // the first row, when indexed
        std::vector<uint32_t> starts; // per row from top, its first stretch; one more at the end
    };

    // Begins a figure on a picture of this size. Drawn before in this
    // shape, it gives what the figure covers: the caller redraws only the
    // parts of its stretches within what changedSince gives for their rows.
    // Else null, and the memory notes the stretches the figure covers
    // (cover) for next time. end() closes either.
    const Recorded* begin(const Key& key, int width, int height);
    void cover(int y, int x0, int x1)
    {
        if (recording_)
            scratch_.push_back({y, x0, x1});
    }
    void end();

    // Rows first..last, both included.
    struct Rows {
        int first, last;
    };
    // The rows that may have changed since the figure begun was last drawn
    // in its colour, as bands that neither touch nor overlap, from the top
    // down; null when they are not known (drawn in another colour, or too
    // many figures since), and then any row may have.
    const std::vector<Rows>* rowsChangedSince();

    // Pixels x0..x1 of row y changed value in the current figure.
    void changed(int y, int x0, int x1)
    {
        Row& r = rows_[size_t(y)];
        if (newest_[size_t(y)] == seq_) { // the same figure again in this row
            const uint32_t k = slot(r.head + r.n - 1);
            if (x0 > r.hi[k] + 1 || x1 < r.lo[k] - 1)
                r.solid &= uint8_t(~(1u << k)); // with a gap between
            r.lo[k] = int16_t(std::min<int>(r.lo[k], x0));
            r.hi[k] = int16_t(std::max<int>(r.hi[k], x1));
            return;
        }
        if (r.n == kHistory) { // the oldest goes into the summary of older ones
            const uint32_t k = r.head;
            r.olderLo = r.olderSeq ? std::min(r.olderLo, r.lo[k]) : r.lo[k];
            r.olderHi = r.olderSeq ? std::max(r.olderHi, r.hi[k]) : r.hi[k];
            r.olderSeq = r.seq[k];
            r.head = slot(r.head + 1);
            --r.n;
        }
        const uint32_t k = slot(r.head + r.n);
        r.seq[k] = seq_;
        r.lo[k] = int16_t(x0);
        r.hi[k] = int16_t(x1);
        r.solid |= uint8_t(1u << k);
        ++r.n;
        newest_[size_t(y)] = seq_;
        Logged& last = rowLog_[size_t((logged_ - 1) & (kLogged - 1))];
        if (logged_ && last.seq == seq_) {
            last.rows.first = std::min(last.rows.first, y);
            last.rows.last = std::max(last.rows.last, y);
        } else {
            rowLog_[size_t(logged_++ & (kLogged - 1))] = {seq_, {y, y}};
        }
    }

    // The stretch lo..hi of row y that holds every pixel that may have
    // changed since the figure begun was last drawn in its colour, and may
    // not have that colour now; false when there is none. A later figure of
    // that colour that painted a whole stretch (an eraser) leaves its
    // pixels, and what it painted over, in that colour.
    bool changedSince(int y, int& lo, int& hi) const
    {
        if (since_ == 0) { // in another colour: all of it
            lo = 0;
            hi = width_ - 1;
            return true;
        }
        if (newest_[size_t(y)] <= since_)
            return false; // the common case: nothing since
        const Row& r = rows_[size_t(y)];
        // Newest first, back to the first change the figure has seen.
        lo = width_;
        hi = -1;
        int16_t coverLo[kHistory], coverHi[kHistory]; // painted in our colour since, newest first
        int covers = 0;
        auto covered = [&](int16_t a, int16_t b) {
            for (int c = 0; c < covers; ++c)
                if (coverLo[c] <= a && b <= coverHi[c])
                    return true;
            return false;
        };
        uint32_t i = r.n;
        for (; i > 0; --i) {
            const uint32_t k = slot(r.head + i - 1);
            if (r.seq[k] <= since_)
                break;
            if ((r.solid >> k & 1) && seq_ - r.seq[k] < kColours && colours_[r.seq[k] % kColours] == colour_) {
                coverLo[covers] = r.lo[k];
                coverHi[covers++] = r.hi[k];
                continue;
            }
            if (covered(r.lo[k], r.hi[k]))
                continue;
            lo = std::min<int>(lo, r.lo[k]);
            hi = std::max<int>(hi, r.hi[k]);
        }
        if (i == 0 && r.olderSeq > since_ && !covered(r.olderLo, r.olderHi)) {
            lo = std::min<int>(lo, r.olderLo);
            hi = std::max<int>(hi, r.olderHi);
        }
        return lo <= hi;
    }

private:
    static void index(Recorded& r);
    // The last changes of a row, by figure, in a ring from the oldest at
    // head; those pushed out of it are summed up in one that claims all
    // their stretches at the latest of them. One cache line a row.
    static constexpr uint32_t kHistory = 6;
    struct alignas(64) Row {
        uint32_t seq[kHistory];
        int16_t lo[kHistory], hi[kHistory];
        uint32_t olderSeq = 0; // 0: none
        int16_t olderLo = 0, olderHi = -1;
        uint8_t n = 0, head = 0;
        uint8_t solid = 0; // bit k: stretch k was painted whole, lo to hi, in its figure's colour
    };
    static_assert(sizeof(Row) == 64);
    // The place in a row's ring of head + i, for i < kHistory: without a
    // division.
    static uint32_t slot(uint32_t i) { return i < kHistory ? i : i - kHistory; }
    struct Entry {
        Key key;
        uint32_t drawnAt = 0; // 0: empty
        uint32_t replays = 0;
        Recorded recorded;
    };
    // The band of rows each figure changed, for the last kLogged figures
    // that changed any.
    struct Logged {
        uint32_t seq;
        Rows rows;
    };
    static constexpr uint64_t kLogged = 256; // a power of two
    // The colours of the last kColours figures, by sequence number.
    static constexpr uint32_t kColours = 256;
    // Figures worth remembering cover at least this many stretches.
    static constexpr std::size_t kWorth = 8;
    // A figure not drawn again within this many figures is not kept for long.
    static constexpr uint32_t kStale = 256;

    std::vector<Row> rows_;
    std::vector<uint32_t> newest_; // per row, the last figure that changed it; 0: none
    std::array<Entry, 8> entries_;
    std::vector<Logged> rowLog_ = std::vector<Logged>(kLogged);
    std::array<uint32_t, kColours> colours_{};
    uint32_t colour_ = 0; // of the current figure
    uint64_t logged_ = 0; // ever; the newest is at (logged_ - 1) mod kLogged
    std::vector<Rows> changedRows_; // what rowsChangedSince gives
    std::vector<Stretch> scratch_;
    Key key_;
    Entry* replaying_ = nullptr;
    uint32_t since_ = 0; // the replayed figure's last drawing in its colour; 0: never
    uint32_t seq_ = 0;   // the current figure
    int width_ = 0, height_ = 0;
    bool recording_ = false;
};

} // namespace rt
