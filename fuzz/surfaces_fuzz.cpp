// The graphics methods on a real surface, headless (QT_QPA_PLATFORM=
// offscreen), under libFuzzer. An input is a run of calls on a fresh
// picture box: each byte picks a call, the bytes after it give its floats
// (any single, NaN and infinities too), colour and options: Scale, Line as
// a segment, a box and a filled box, Circle as an outline and filled, PSet,
// Print, DrawWidth up to its limit and beyond, the fill style, hiding and
// showing the form, resizing the picture, memory for the picture running
// out; up to kMostCalls calls an input. A mutator of its own changes an
// input call by call, so that long runs of calls are explored too. After
// every call:
//  - the pixels it reported as changed are exactly the box of the pixels
//    whose value changed, and that box lies inside the picture (nothing is
//    written outside it: AddressSanitizer watches the buffer itself);
//  - a call that fails is a run-time error of its own number and leaves
//    the picture as it was;
//  - it took no longer than a bound that grows with the picture's size.
// Anything else stops the fuzzer.
#include "canvas.h"
#include "sheet.h"
#include "surfaceobserver.h"
#include <rt/desktop.h>
#include <rt/form.h>
#include <rt/program.h>

#include <QApplication>
#include <QCoreApplication>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace rt;

namespace {

void require(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "surface rule broken: %s\n", what);
        std::abort();
    }
}

// Errors go nowhere: no dialog may wait for a user.
class Silent : public Desktop {
public:
    std::optional<std::string> inputBox(std::string_view, std::string_view) override { return std::nullopt; }
    void reportError(const RuntimeError&) override {}
};

// The input, read from the front; past its end, zeros.
class Reader {
public:
    Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool done() const { return pos_ >= size_; }
    size_t position() const { return pos_; }
    uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }
    template <class T>
    T raw()
    {
        uint8_t bytes[sizeof(T)] = {};
        for (auto& b : bytes)
            b = byte();
        T v;
        std::memcpy(&v, bytes, sizeof v);
        return v;
    }
    // A single: now and then a raw one (any bit pattern), else one of a
    // size that a picture can show.
    float single()
    {
        const uint8_t kind = byte();
        if (kind < 64)
            return raw<float>();
        if (kind < 128)
            return float(raw<int16_t>()) / 8;
        return float(int8_t(byte())) * float(1 + (kind & 7));
    }
    Color color() { return Color(raw<uint32_t>() & 0x80FFFFFFu); }

private:
    const uint8_t* data_;
    size_t size_, pos_ = 0;
};

// The box of the pixels that differ between two pictures of one size.
PixelRect changedBetween(const QImage& a, const QImage& b)
{
    PixelRect box;
    for (int y = 0; y < a.height(); ++y) {
        const auto* p = reinterpret_cast<const uint32_t*>(a.constScanLine(y));
        const auto* q = reinterpret_cast<const uint32_t*>(b.constScanLine(y));
        if (std::memcmp(p, q, size_t(a.width()) * 4) == 0)
            continue; // most rows: a figure changes a few
        for (int x = 0; x < a.width(); ++x)
            if (p[x] != q[x])
                box.include(x, x, y);
    }
    return box;
}

bool same(const PixelRect& a, const PixelRect& b)
{
    if (a.empty() || b.empty())
        return a.empty() && b.empty();
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

enum class Call { Figure, Setting, Other };

// One call from the input on the picture box; what kind of call it was.
// Its bytes are all read before it is made; without a sheet it is only
// read, to find where the calls of an input begin.
Call step(Reader& in, Sheet* sheet)
{
    switch (in.byte() % 16) {
    case 0: {
        const float a = in.single(), b = in.single(), c = in.single(), d = in.single();
        if (sheet)
            sheet->pic.Scale({a, b}, {c, d});
        return Call::Setting;
    }
    case 1:
    case 2:
    case 3: {
        const float a = in.single(), b = in.single(), c = in.single(), d = in.single();
        const Color color = in.color();
        const LineShape shape[] = {LineShape::Segment, LineShape::Box, LineShape::BoxFilled};
        const LineShape chosen = shape[in.byte() % 3];
        if (sheet)
            sheet->pic.Line({a, b}, {c, d}, color, chosen);
        return Call::Figure;
    }
    case 4:
    case 5: {
        const float x = in.single(), y = in.single(), r = in.single();
        const Color color = in.color();
        if (sheet)
            sheet->pic.Circle({x, y}, r, color);
        return Call::Figure;
    }
    case 6: {
        const float x = in.single(), y = in.single();
        const Color color = in.color();
        if (sheet)
            sheet->pic.PSet({x, y}, color);
        return Call::Figure;
    }
    case 7: {
        // A number as a program prints one: short, whatever its value.
        const uint8_t kind = in.byte();
        const Variant v = kind & 1 ? Variant(in.raw<double>()) : Variant(int(in.raw<int16_t>()));
        if (sheet)
            sheet->pic.Print(v);
        return Call::Figure;
    }
    case 8: {
        // Up to the limit, and now and then beyond it either way.
        const int w = int(in.raw<uint16_t>());
        if (sheet)
            sheet->pic.setDrawWidth(w % 4 == 0 ? w : w % 64);
        return Call::Setting;
    }
    case 9: {
        const FillStyle style = in.byte() & 1 ? FillStyle::Solid : FillStyle::Transparent;
        const Color color = in.color();
        if (sheet) {
            sheet->pic.setFillStyle(style);
            sheet->pic.setFillColor(color);
        }
        return Call::Setting;
    }
    case 10:
        if (sheet) {
            if (sheet->isVisible())
                sheet->Hide();
            else
                sheet->Show();
        }
        return Call::Other;
    case 11: {
        const int w = 1 + in.byte() * 2, h = 1 + in.byte() * 2;
        if (sheet)
            sheet->pic.canvas().resize(w, h);
        return Call::Other;
    }
    case 12: {
        // Memory for a picture of more than this many bytes is not there.
        const std::size_t limit = in.byte() & 1 ? SIZE_MAX : std::size_t(in.byte()) * 1024;
        if (sheet)
            detail::limitPictureMemory(limit);
        return Call::Other;
    }
    case 13:
        if (sheet)
            QCoreApplication::processEvents();
        return Call::Other;
    case 14:
        if (sheet)
            sheet->pic.Cls();
        return Call::Other;
    default: {
        const Color color = in.color();
        if (sheet)
            sheet->pic.setForeColor(color);
        return Call::Setting;
    }
    }
}

// The most calls one input makes.
constexpr int kMostCalls = 2000;

// Where each call of an input begins, and where the last one ends (that
// may be past the input's end: its missing bytes read as zeros).
std::vector<size_t> callsOf(const uint8_t* data, size_t size)
{
    std::vector<size_t> starts;
    Reader in(data, size);
    while (!in.done() && starts.size() < size_t(kMostCalls)) {
        starts.push_back(in.position());
        step(in, nullptr);
    }
    starts.push_back(std::min(in.position(), size));
    return starts;
}

// The mutator's choices.
class Dice {
public:
    explicit Dice(unsigned seed) : state_(seed * 2654435761u + 1) {}
    size_t below(size_t n) // 0 .. n-1; n > 0
    {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return size_t(state_) % n;
    }

private:
    uint32_t state_;
};

// A new call, of any kind: its selector, then bytes enough for the
// longest of its arguments, taken from the mutator.
std::vector<uint8_t> freshCall(Dice& dice)
{
    std::vector<uint8_t> call(1 + dice.below(24));
    call[0] = uint8_t(dice.below(256));
    for (size_t i = 1; i < call.size(); ++i)
        call[i] = uint8_t(dice.below(256));
    // Figures and settings are the calls worth many of.
    if (dice.below(2))
        call[0] = uint8_t(1 + dice.below(6));
    return call;
}

} // namespace

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

// Mutates an input as the run of calls it is: one call's bytes changed
// (by libFuzzer's own mutations), a call or a run of calls repeated,
// removed, moved or inserted; now and then the bytes as a whole. Inputs of
// hundreds of calls come within reach so, where byte mutations alone
// seldom make an input longer than a few calls.
extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned seed)
{
    Dice dice(seed);
    const std::vector<size_t> at = callsOf(data, size);
    const size_t calls = at.size() - 1;
    std::vector<uint8_t> in(data, data + size), out;
    auto callBytes = [&](size_t first, size_t count) {
        return std::vector<uint8_t>(in.begin() + ptrdiff_t(at[first]), in.begin() + ptrdiff_t(at[first + count]));
    };
    auto put = [&](size_t from, size_t to) { out.insert(out.end(), in.begin() + ptrdiff_t(from), in.begin() + ptrdiff_t(to)); };
    const size_t choice = calls == 0 ? 5 : dice.below(8);
    const size_t first = calls ? dice.below(calls) : 0;
    const size_t count = calls ? 1 + dice.below(std::min<size_t>(calls - first, 1 + dice.below(16))) : 0;
    switch (choice) {
    case 0: { // one call's bytes changed
        std::vector<uint8_t> call = callBytes(first, 1);
        const size_t length = call.size();
        call.resize(length + 16);
        call.resize(LLVMFuzzerMutate(call.data(), length, call.size()));
        put(0, at[first]);
        out.insert(out.end(), call.begin(), call.end());
        put(at[first + 1], size);
        break;
    }
    case 1:
    case 2: { // a run of calls repeated, up to 64 times
        const std::vector<uint8_t> run = callBytes(first, count);
        put(0, at[first + count]);
        for (size_t k = 1 + dice.below(64); k > 0 && out.size() + run.size() <= maxSize; --k)
            out.insert(out.end(), run.begin(), run.end());
        put(at[first + count], size);
        break;
    }
    case 3: // a run of calls removed
        put(0, at[first]);
        put(at[first + count], size);
        break;
    case 4: { // a run of calls moved elsewhere
        const std::vector<uint8_t> run = callBytes(first, count);
        put(0, at[first]);
        put(at[first + count], size);
        // Before the j-th of the calls left: where it begins in out.
        const size_t j = dice.below(calls - count + 1);
        const size_t where = j <= first ? at[j] : at[j + count] - run.size();
        out.insert(out.begin() + ptrdiff_t(std::min(where, out.size())), run.begin(), run.end());
        break;
    }
    case 5: { // a new call inserted
        const std::vector<uint8_t> call = freshCall(dice);
        const size_t where = calls ? at[dice.below(calls + 1)] : 0;
        put(0, where);
        out.insert(out.end(), call.begin(), call.end());
        put(where, size);
        break;
    }
    default: // the bytes as a whole
        return LLVMFuzzerMutate(data, size, maxSize);
    }
    if (out.size() > maxSize)
        out.resize(maxSize);
    if (!out.empty())
        std::memcpy(data, out.data(), out.size());
    return out.size();
}

// Two inputs crossed at call boundaries: the first calls of one, then the
// last calls of the other.
extern "C" size_t LLVMFuzzerCustomCrossOver(const uint8_t* data1, size_t size1, const uint8_t* data2, size_t size2,
                                            uint8_t* out, size_t maxOutSize, unsigned seed)
{
    Dice dice(seed);
    const std::vector<size_t> a = callsOf(data1, size1), b = callsOf(data2, size2);
    const size_t head = a[dice.below(a.size())], tail = b[dice.below(b.size())];
    const size_t n1 = std::min(head, maxOutSize), n2 = std::min(size2 - tail, maxOutSize - n1);
    if (n1)
        std::memcpy(out, data1, n1);
    if (n2)
        std::memcpy(out + n1, data2 + tail, n2);
    return n1 + n2;
}

namespace {

// Qt's offscreen windows cannot be raised, and say so at every Show: that
// is not what is looked for here.
QtMessageHandler qtOwn = nullptr;

void quietOffscreen(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtWarningMsg && message == QLatin1String("This plugin does not support raise()"))
        return;
    if (qtOwn)
        qtOwn(type, context, message);
}

// The pixels each surface's latest figure reported as changed.
class LastChanges : public SurfaceObserver {
public:
    void called(const Surface&, const GraphicsCall&) override {}
    void changed(const Surface& s, const PixelRect& pixels) override { last[&s] = pixels; }
    void gone(const Surface& s) override { last.erase(&s); }
    std::map<const Surface*, PixelRect> last;
};

LastChanges& lastChanges()
{
    static LastChanges w;
    return w;
}

PixelRect lastChange(const Surface& s) { return lastChanges().last[&s]; }

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Lives as long as the process: libFuzzer ends it with exit(), after
    // Qt's own statics could be gone.
    QApplication* app = detail::makeApplication(*argc, *argv).release();
    prepareApplication(*app, "surfaces_fuzz");
    qtOwn = qInstallMessageHandler(quietOffscreen);
    static Silent silent;
    setDesktop(&silent);
    observeSurfaces(&lastChanges());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Reader in(data, size);
    detail::limitPictureMemory(SIZE_MAX);
    auto sheet = std::make_unique<Sheet>();
    PictureBox& pic = sheet->pic;
    for (int calls = 0; !in.done() && calls < kMostCalls; ++calls) {
        const QImage before = pic.canvas().constImage().copy();
        const double pixels = double(before.width()) * before.height();
        const auto start = std::chrono::steady_clock::now();
        Call kind = Call::Other;
        bool failed = false;
        try {
            kind = step(in, sheet.get());
        } catch (const RuntimeError& e) {
            require(e.number() == 5 || e.number() == 7, "a call fails with an invalid argument or out of memory");
            failed = true;
        }
        const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        require(took < 0.05 + 2e-6 * pixels, "a call takes time bounded by the picture's size");
        if (kind == Call::Other && !failed)
            continue; // hidden, shown, resized: the picture may change or go
        const QImage& after = pic.canvas().constImage();
        if (failed || kind == Call::Setting) {
            require(after == before, "a failing call or a setting leaves the picture as it was");
            continue;
        }
        require(after.size() == before.size(), "a figure keeps the picture's size");
        const PixelRect changed = changedBetween(before, after);
        const PixelRect reported = lastChange(pic);
        require(same(changed, reported), "a figure reports exactly the box of the pixels it changed");
        require(reported.empty() || (reported.left >= 0 && reported.top >= 0 && reported.right < after.width() &&
                                     reported.bottom < after.height()),
                "what a figure changed lies inside the picture");
    }
    return 0;
}
