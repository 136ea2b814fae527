// The rasteriser with a figure memory draws exactly what it draws without
// one: after every figure of animations and of long random sequences (with
// figures repeated, recoloured, clipped at the edges, and pixels written
// behind its back), the pixels, the changed rectangle and the noted changes
// are those of a rasteriser that remembers nothing; and the noted changes
// are exactly the pixels that changed, which is all a screen that showed
// the picture before is sent.
#include "figurememory.h"
#include "raster.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

using namespace rt;

namespace {

constexpr uint32_t blue = 0xFF0000FF, yellow = 0xFFFFFF00, cyan = 0xFF00FFFF, white = 0xFFFFFFFF,
                   black = 0xFF000000;

// One picture drawn twice, with and without the memory, compared after
// every figure.
class Twins {
public:
    Twins(int width, int height, int stride, uint32_t background)
        : width_(width), height_(height), stride_(stride), plain_(size_t(stride) * height, background),
          remembered_(plain_)
    {
    }

    // Draws one figure on both; false, with the reason in why, when they
    // differ afterwards.
    bool draw(const std::function<void(Raster&)>& figure, std::string& why)
    {
        const std::vector<uint32_t> before = remembered_;
        Raster a(plain_.data(), width_, height_, stride_);
        Raster b(remembered_.data(), width_, height_, stride_);
        std::vector<PixelSpan> noted, notedPlain;
        a.noteChangesIn(&notedPlain);
        b.noteChangesIn(&noted);
        b.rememberIn(&memory_);
        figure(a);
        figure(b);
        const PixelRect da = a.takeChanged(), db = b.takeChanged();
        if (da.left != db.left || da.top != db.top || da.right != db.right || da.bottom != db.bottom)
            return why = "the changed rectangles differ", false;
        if (plain_ != remembered_)
            for (int y = 0; y < height_; ++y)
                for (int x = 0; x < width_; ++x)
                    if (plain_[index(x, y)] != remembered_[index(x, y)])
                        return why = "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") differs", false;
        if (noted.size() != notedPlain.size())
            return why = "the noted changes differ", false;
        for (size_t k = 0; k < noted.size(); ++k)
            if (noted[k].y != notedPlain[k].y || noted[k].left != notedPlain[k].left
                || noted[k].right != notedPlain[k].right || noted[k].color != notedPlain[k].color)
                return why = "noted change " + std::to_string(k) + " differs", false;
        // The noted changes turn the picture before into the picture after,
        // and each begins and ends at a pixel that changed.
        std::vector<uint32_t> replayed = before;
        for (const PixelSpan& s : noted) {
            if (s.y < 0 || s.y >= height_ || s.left < 0 || s.right >= width_ || s.left > s.right)
                return why = "a noted change lies outside the picture", false;
            if (before[index(s.left, s.y)] == s.color || before[index(s.right, s.y)] == s.color)
                return why = "a noted change begins or ends at a pixel that did not change", false;
            if (db.empty() || s.left < db.left || s.right > db.right || s.y < db.top || s.y > db.bottom)
                return why = "a noted change lies outside the changed rectangle", false;
            for (int x = s.left; x <= s.right; ++x)
                replayed[index(x, s.y)] = s.color;
        }
        if (replayed != remembered_)
            return why = "the noted changes do not give the picture", false;
        return true;
    }

    // Writes a pixel of both pictures behind the rasteriser's back, as a
    // text or a clearing does, and tells the memory.
    void poke(int x, int y, uint32_t c)
    {
        plain_[index(x, y)] = remembered_[index(x, y)] = c;
        memory_.forget();
    }

private:
    size_t index(int x, int y) const { return size_t(y) * size_t(stride_) + size_t(x); }
    int width_, height_, stride_;
    std::vector<uint32_t> plain_, remembered_;
    FigureMemory memory_;
};

// Runs figures on twins and reports the first one after which they differ.
void expectSame(Twins& t, int count, const std::function<void(int, Raster&)>& figure)
{
    std::string why;
    for (int n = 0; n < count; ++n)
        if (!t.draw([&](Raster& r) { figure(n, r); }, why)) {
            ADD_FAILURE() << "after figure " << n << ": " << why;
            return;
        }
}

} // namespace

// The orrery's four circles a step, as the surface hands them over (a disk
// and a ring each), at both device ratios, the first orbit filled black.
TEST(FigureMemoryTest, TheOrreryDrawsTheSameWithAndWithoutIt)
{
    struct Case {
        int width, height, stride;
        double unit, outline; // pixels per user unit; outline width
    };
    for (const Case& c : {Case{189, 181, 192, 9.45, 1}, Case{378, 362, 378, 18.9, 2}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        Twins t(c.width, c.height, c.stride, blue);
        auto px = [&](double ux) { return std::floor((ux + 10) * c.unit) + (int(c.outline) % 2 ? 0.5 : 1.0); };
        auto py = [&](double uy) {
            return std::floor((10 - uy) * c.height / 20.0) + (int(c.outline) % 2 ? 0.5 : 1.0);
        };
        auto circle = [&](Raster& r, double cx, double cy, double radius, uint32_t fill, uint32_t line) {
            r.fillDisk(cx, cy, radius * c.unit - c.outline / 2, fill);
            r.fillRing(cx, cy, radius * c.unit - c.outline / 2, radius * c.unit + c.outline / 2, line);
        };
        expectSame(t, 4 * 400, [&](int n, Raster& r) {
            const int i = n / 4 + 1;
            const double a = i * (6.28 / 360);
            const double ex = px(float(8 * std::sin(a))), ey = py(float(8 * std::cos(a)));
            switch (n % 4) {
            case 0: circle(r, px(0), py(0), 8, i == 1 ? black : blue, yellow); break;
            case 1: circle(r, px(0), py(0), 2, yellow, yellow); break;
            case 2: circle(r, ex, ey, 1, cyan, cyan); break;
            case 3: circle(r, ex, ey, 1, blue, blue); break;
            }
        });
    }
}

// drift's ring drawn white, then black over itself, one place on, half of
// it outside at either end.
TEST(FigureMemoryTest, ARingDrawnOverInAnotherColourIsTheSame)
{
    Twins t(461, 213, 461, black);
    expectSame(t, 2 * 21 * 3, [&](int n, Raster& r) {
        const double x = (n / 2 % 21) * 461 / 20.0 + 0.5;
        r.fillRing(x, 106.5, 22.55, 23.55, n % 2 ? black : white);
    });
}

// Long random sequences from a small pool of figures, so that most come
// again, in three colours, many crossing the edges, some pixels written
// behind the rasteriser's back.
TEST(FigureMemoryTest, RandomFiguresDrawTheSameWithAndWithoutIt)
{
    for (unsigned seed : {1u, 2u, 3u, 4u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(random); };
        const int width = 67 + int(seed) * 13, height = 45 + int(seed) * 7;
        Twins t(width, height, width + int(seed % 3), black);
        std::vector<std::function<void(Raster&, uint32_t)>> pool;
        for (int k = 0; k < 24; ++k) {
            const double x0 = uniform(-20, width + 20), y0 = uniform(-20, height + 20);
            const double x1 = uniform(-20, width + 20), y1 = uniform(-20, height + 20), r = uniform(0.5, 30);
            const int w = 1 + int(random() % 4);
            switch (k % 7) {
            case 0: pool.push_back([=](Raster& ra, uint32_t c) { ra.fillDisk(x0, y0, r, c); }); break;
            case 1: pool.push_back([=](Raster& ra, uint32_t c) { ra.fillRing(x0, y0, r * 0.7, r, c); }); break;
            case 2: pool.push_back([=](Raster& ra, uint32_t c) { ra.fillRect(x0, y0, x1, y1, c); }); break;
            case 3: pool.push_back([=](Raster& ra, uint32_t c) { ra.strokeRect(x0, y0, x1, y1, w, c); }); break;
            case 4: pool.push_back([=](Raster& ra, uint32_t c) { ra.line(x0, y0, x1, y1, c); }); break;
            case 5: pool.push_back([=](Raster& ra, uint32_t c) { ra.fillCapsule(x0, y0, x1, y1, w / 2.0, c); }); break;
            case 6: // a circle filled in another colour: its inside and its outline, one figure each
                pool.push_back([=](Raster& ra, uint32_t c) { ra.fillRing(x0, y0, r * 0.6, r, c, c == white ? blue : white); });
                break;
            }
        }
        const uint32_t colours[] = {white, blue, yellow};
        std::string why;
        for (int n = 0; n < 6000; ++n) {
            if (random() % 97 == 0)
                t.poke(int(random() % unsigned(width)), int(random() % unsigned(height)), colours[random() % 3]);
            const auto& figure = pool[random() % (random() % 4 ? 7 : pool.size())]; // a few far more often
            const uint32_t colour = colours[random() % 3];
            if (!t.draw([&](Raster& r) { figure(r, colour); }, why)) {
                ADD_FAILURE() << "after figure " << n << ": " << why;
                break;
            }
        }
    }
}

// Columns beyond the range of 16 bits, near the right edge.
TEST(FigureMemoryTest, AVeryWidePictureIsDrawnTheSame)
{
    const int width = 33067;
    Twins t(width, 6, width, black);
    expectSame(t, 40, [&](int n, Raster& r) {
        const double x = width - 200 - 7.5 * (n % 5);
        switch (n % 3) {
        case 0: r.fillRect(x, 1, x + 150, 4, n % 2 ? white : blue); break;
        case 1: r.line(10, 0, x + 190, 5, yellow); break;
        case 2: r.fillDisk(x + 20, 3, 2.5, cyan); break;
        }
    });
}

// More figures change pixels between two drawings of a figure than the
// memory keeps boxes for: the one that changed it early is no longer known,
// and the figure is drawn whole again.
TEST(FigureMemoryTest, AFigureDrawnAgainAfterManyOthersIsTheSame)
{
    Twins t(120, 80, 120, black);
    expectSame(t, 302, [&](int n, Raster& r) {
        if (n == 0 || n == 301)
            r.fillRect(10, 10, 100, 70, blue); // the large figure, first and last
        else if (n == 1)
            r.fillDisk(50, 40, 6, white); // over it, early
        else
            r.fillRect(0, 0, 1, 1, n % 2 ? white : yellow); // elsewhere, many
    });
}
