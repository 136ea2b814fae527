#include "figurememory.h"

#include <algorithm>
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

const FigureMemory::Recorded* FigureMemory::begin(const Key& key, int width, int height)
{
    if (width != width_ || height != height_ || seq_ == UINT32_MAX) { // another picture, or four billion figures
        forget();
        width_ = width;
        height_ = height;
        seq_ = 0;
        logged_ = 0;
    }
    ++seq_;
    for (Entry& e : entries_)
        if (e.drawnAt && e.key.sameShape(key)) {
            // In another colour every pixel may differ: all of it is redrawn,
            // and the figure is remembered in its new colour.
            since_ = e.key.color == key.color ? e.drawnAt : 0;
            e.key.color = key.color;
            replaying_ = &e;
            return &e.recorded;
        }
    key_ = key;
    scratch_.clear();
    recording_ = true;
    return nullptr;
}

void FigureMemory::end(const Box& changed)
{
    if (changed.x0 <= changed.x1)
        boxes_[size_t(logged_++ % kLogged)] = {seq_, changed};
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
    Recorded& r = victim->recorded;
    r.stretches.swap(scratch_); // both keep their capacity: no allocation once warm
    index(r);
}

void FigureMemory::index(Recorded& r)
{
    const std::vector<Stretch>& s = r.stretches;
    r.indexed =
        !s.empty() && std::is_sorted(s.begin(), s.end(), [](const Stretch& a, const Stretch& b) { return a.y < b.y; });
    if (!r.indexed)
        return;
    r.top = s.front().y;
    r.starts.assign(size_t(s.back().y - r.top + 2), 0);
    for (const Stretch& k : s)
        ++r.starts[size_t(k.y - r.top + 1)];
    // Running sums turn counts per row into first positions. Stretches on rows 5, 5 and 7 count as
    // {0, 2, 0, 1} and become {0, 2, 2, 3}: row 6 is empty because its start equals the next one.
    for (size_t i = 1; i < r.starts.size(); ++i)
        r.starts[i] += r.starts[i - 1];
}

const std::vector<FigureMemory::Box>* FigureMemory::changedSince()
{
    if (since_ == 0)
        return nullptr;
    changes_.clear();
    const uint64_t oldest = logged_ > kLogged ? logged_ - kLogged : 0;
    uint64_t i = logged_;
    for (; i > oldest; --i) {
        const Logged& e = boxes_[size_t((i - 1) % kLogged)];
        if (e.seq <= since_)
            break;
        // A few boxes, most often: one inside another is dropped.
        const Box& b = e.box;
        auto inside = [](const Box& a, const Box& o) {
            return o.x0 <= a.x0 && a.x1 <= o.x1 && o.y0 <= a.y0 && a.y1 <= o.y1;
        };
        if (std::any_of(changes_.begin(), changes_.end(), [&](const Box& o) { return inside(b, o); }))
            continue;
        changes_.erase(std::remove_if(changes_.begin(), changes_.end(), [&](const Box& o) { return inside(o, b); }),
                       changes_.end());
        changes_.push_back(b);
    }
    if (i == oldest && oldest > 0)
        return nullptr; // older changes may have left the log
    // Between two rows where a box begins or ends, the same boxes lie
    // over every row.
    edges_.clear();
    for (const Box& b : changes_) {
        edges_.push_back(b.y0);
        edges_.push_back(b.y1 + 1);
    }
    std::sort(edges_.begin(), edges_.end());
    edges_.erase(std::unique(edges_.begin(), edges_.end()), edges_.end());
    reach_.clear();
    for (size_t k = 0; k + 1 < edges_.size(); ++k) {
        const int first = edges_[k], last = edges_[k + 1] - 1;
        int x0 = width_, x1 = -1;
        for (const Box& b : changes_)
            if (b.y0 <= first && first <= b.y1) {
                x0 = std::min(x0, b.x0);
                x1 = std::max(x1, b.x1);
            }
        if (x0 > x1)
            continue; // no box over these rows
        if (!reach_.empty() && reach_.back().last + 1 == first && reach_.back().x0 == x0 && reach_.back().x1 == x1)
            reach_.back().last = last;
        else
            reach_.push_back({first, last, x0, x1});
    }
    return &changes_;
}

} // namespace rt
