// The graphics methods on a real surface, headless (QT_QPA_PLATFORM=
// offscreen), under libFuzzer. An input is a run of calls on a fresh
// picture box: each byte picks a call, the bytes after it give its floats
// (any single, NaN and infinities too), colour and options: Scale, Line as
// a segment, a box and a filled box, Circle as an outline and filled, PSet,
// Print, DrawWidth up to its limit and beyond, the fill style, hiding and
// showing the form, resizing the picture, memory for the picture running
// out. After every call:
//  - the pixels it reported as changed are exactly the box of the pixels
//    whose value changed, and that box lies inside the picture (nothing is
//    written outside it: AddressSanitizer watches the buffer itself);
//  - a call that fails is a run-time error of its own number and leaves
//    the picture as it was;
//  - it took no longer than a bound that grows with the picture's size.
// Anything else stops the fuzzer.
#include "canvas.h"
#include "desktop.h"
#include "form.h"
#include "program.h"

#include <QApplication>
#include <QCoreApplication>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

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

class Sheet : public Form {
public:
    Sheet() : Form(this, layout) {}
    PictureBox& pic = picture("pic");

private:
    static const Layout<Sheet> layout;
};

const Layout<Sheet> Sheet::layout = {
    {"Sheet", kind::form, "Sheet", 0, 0, 3600, 3600},
    {"pic", kind::pictureBox, "", 150, 150, 3060, 3060, {.backColor = White, .drawWidth = 1}},
};

// The input, read from the front; past its end, zeros.
class Reader {
public:
    Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool done() const { return pos_ >= size_; }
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
Call step(Reader& in, Sheet& sheet)
{
    PictureBox& pic = sheet.pic;
    switch (in.byte() % 16) {
    case 0: {
        const float a = in.single(), b = in.single(), c = in.single(), d = in.single();
        pic.Scale({a, b}, {c, d});
        return Call::Setting;
    }
    case 1:
    case 2:
    case 3: {
        const float a = in.single(), b = in.single(), c = in.single(), d = in.single();
        const Color color = in.color();
        const LineShape shape[] = {LineShape::Segment, LineShape::Box, LineShape::BoxFilled};
        pic.Line({a, b}, {c, d}, color, shape[in.byte() % 3]);
        return Call::Figure;
    }
    case 4:
    case 5: {
        const float x = in.single(), y = in.single(), r = in.single();
        pic.Circle({x, y}, r, in.color());
        return Call::Figure;
    }
    case 6: {
        const float x = in.single(), y = in.single();
        pic.PSet({x, y}, in.color());
        return Call::Figure;
    }
    case 7: {
        // A number as a program prints one: short, whatever its value.
        const uint8_t kind = in.byte();
        pic.Print(kind & 1 ? Variant(in.raw<double>()) : Variant(int(in.raw<int16_t>())));
        return Call::Figure;
    }
    case 8: {
        // Up to the limit, and now and then beyond it either way.
        const int w = int(in.raw<uint16_t>());
        pic.setDrawWidth(w % 4 == 0 ? w : w % 64);
        return Call::Setting;
    }
    case 9:
        pic.setFillStyle(in.byte() & 1 ? FillStyle::Solid : FillStyle::Transparent);
        pic.setFillColor(in.color());
        return Call::Setting;
    case 10:
        if (sheet.isVisible())
            sheet.Hide();
        else
            sheet.Show();
        return Call::Other;
    case 11:
        pic.canvas().resize(1 + in.byte() * 2, 1 + in.byte() * 2);
        return Call::Other;
    case 12:
        // Memory for a picture of more than this many bytes is not there.
        detail::limitPictureMemory(in.byte() & 1 ? SIZE_MAX : std::size_t(in.byte()) * 1024);
        return Call::Other;
    case 13:
        QCoreApplication::processEvents();
        return Call::Other;
    case 14:
        pic.Cls();
        return Call::Other;
    default:
        pic.setForeColor(in.color());
        return Call::Setting;
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Lives as long as the process: libFuzzer ends it with exit(), after
    // Qt's own statics could be gone.
    QApplication* app = detail::makeApplication(*argc, *argv).release();
    prepareApplication(*app, "surfaces_fuzz");
    static Silent silent;
    setDesktop(&silent);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Reader in(data, size);
    detail::limitPictureMemory(SIZE_MAX);
    auto sheet = std::make_unique<Sheet>();
    PictureBox& pic = sheet->pic;
    for (int calls = 0; !in.done() && calls < 64; ++calls) {
        const QImage before = pic.canvas().constImage().copy();
        const double pixels = double(before.width()) * before.height();
        const auto start = std::chrono::steady_clock::now();
        Call kind = Call::Other;
        bool failed = false;
        try {
            kind = step(in, *sheet);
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
        const PixelRect reported = pic.lastChange();
        require(same(changed, reported), "a figure reports exactly the box of the pixels it changed");
        require(reported.empty() || (reported.left >= 0 && reported.top >= 0 && reported.right < after.width() &&
                                     reported.bottom < after.height()),
                "what a figure changed lies inside the picture");
    }
    return 0;
}
