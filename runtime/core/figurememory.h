#pragma once
// What a picture remembers between figures, so that a figure drawn again
// exactly as before costs only where pixels were changed since: the
// stretches a few recent figures covered, and the box around what each
// recent figure changed. Animations redraw the same large figures at every
// step (the orrery's orbit and Sun) while only a little of them is touched
// in between, and draw over a figure in another colour (an eraser), which
// then needs no geometry of its own. Pure C++; the Raster uses it.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace rt {

class FigureMemory {
public:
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
    // Pixels x0..x1 × y0..y1, both included.
    struct Box {
        int x0, x1, y0, y1;
    };
    // Rows first..last, both included, and the columns x0..x1 that the
    // boxes over those rows reach together.
    struct Reach {
        int first, last, x0, x1;
    };

    // What a figure covered when it was drawn: its stretches in drawing
    // order and, when they run down the rows, where each row's begin.
    struct Recorded {
        std::vector<Stretch> stretches;
        bool indexed = false;         // the stretches' rows never go back up
        int top = 0;                  // the first row, when indexed
        std::vector<uint32_t> starts; // per row from top, its first stretch; one more at the end
    };

    // Forgets every figure: something other than the Raster wrote pixels,
    // or the picture is another.
    void forget();

    // Begins a figure on a picture of this size. Drawn before in this
    // shape, it gives what the figure covers: the caller redraws only the
    // parts of its stretches that changedSince leaves. Else null, and the
    // memory notes the stretches the figure covers (cover) for next time.
    // end() closes either, with the box of the pixels the figure changed
    // (x1 < x0 when it changed none).
    const Recorded* begin(const Key& key, int width, int height);
    void cover(int y, int x0, int x1)
    {
        if (recording_)
            scratch_.push_back({y, x0, x1});
    }
    void end(const Box& changed);

    // The boxes that hold every pixel changed since the figure begun was
    // last drawn in its colour, none inside another; null when any pixel may
    // have (it was in another colour, or too many figures changed pixels
    // since).
    const std::vector<Box>* changedSince();
    // The same changes row by row: from the top down, bands of rows over
    // which the same boxes lie, none overlapping another, with what those
    // boxes span across. A figure's stretch in one of those rows needs
    // redrawing only within that span.
    const std::vector<Reach>& reachSince() const { return reach_; }

private:
    static void index(Recorded& r);

    struct Entry {
        Key key;
        uint32_t drawnAt = 0; // 0: empty
        uint32_t replays = 0;
        Recorded recorded;
    };
    // Figures worth remembering cover at least this many stretches.
    static constexpr std::size_t kWorth = 8;
    // A figure not drawn again within this many figures is not kept for long.
    static constexpr uint32_t kStale = 256;
    // The boxes of the last kLogged figures that changed pixels.
    struct Logged {
        uint32_t seq;
        Box box;
    };
    static constexpr uint64_t kLogged = 256;

    std::array<Entry, 8> entries_;
    std::array<Logged, kLogged> boxes_{};
    uint64_t logged_ = 0;        // ever; the newest is at (logged_ - 1) mod kLogged
    std::vector<Box> changes_;   // what changedSince gives
    std::vector<Reach> reach_;   // and what reachSince gives
    std::vector<int> edges_;     // scratch: the rows where a box begins or ends
    std::vector<Stretch> scratch_;
    Key key_;
    Entry* replaying_ = nullptr;
    uint32_t since_ = 0; // the replayed figure's last drawing in its colour; 0: never
    uint32_t seq_ = 0;   // the current figure
    int width_ = 0, height_ = 0;
    bool recording_ = false;
};

} // namespace rt
