#include "figurememory.h"

#include <cstring>

namespace rt {

bool FigureMemory::Key::sameShape(const Key& o) const
{
    return shape == o.shape && std::memcmp(p, o.p, sizeof p) == 0;
}

void FigureMemory::forget()
{
    for (Entry& e : entries_)
        e.drawnAt = 0;
}

const std::vector<FigureMemory::Stretch>* FigureMemory::begin(const Key& key, int width, int height)
{
    if (width != width_ || height != height_ || seq_ == UINT32_MAX) { // another picture, or four billion figures
        forget();
        width_ = width;
        height_ = height;
        rows_.assign(size_t(height), Row{});
        newest_.assign(size_t(height), 0);
        seq_ = 0;
    }
    ++seq_;
    for (Entry& e : entries_)
        if (e.drawnAt && e.key.sameShape(key)) {
            // In another colour every pixel may differ: all of it is redrawn,
            // and the figure is remembered in its new colour.
            since_ = e.key.color == key.color ? e.drawnAt : 0;
            e.key.color = key.color;
            replaying_ = &e;
            return &e.stretches;
        }
    key_ = key;
    scratch_.clear();
    recording_ = true;
    return nullptr;
}

void FigureMemory::end()
{
    if (replaying_) {
        replaying_->drawnAt = seq_;
        ++replaying_->replays;
        replaying_ = nullptr;
        return;
    }
    recording_ = false;
    if (scratch_.size() < kWorth)
        return;
    // The place of a figure not drawn again lately goes first, then the oldest.
    Entry* victim = &entries_[0];
    auto rank = [this](const Entry& e) {
        return e.drawnAt == 0 ? 0 : e.replays == 0 || seq_ - e.drawnAt > kStale ? 1 : 2;
    };
    for (Entry& e : entries_)
        if (rank(e) < rank(*victim) || (rank(e) == rank(*victim) && e.drawnAt < victim->drawnAt))
            victim = &e;
    victim->key = key_;
    victim->drawnAt = seq_;
    victim->replays = 0;
    victim->stretches.swap(scratch_); // both keep their capacity: no allocation once warm
}

} // namespace rt
