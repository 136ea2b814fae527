#include "webpicture.h"

#include <emscripten/emscripten.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace rt {

namespace {

int lastNumber = 0;

// The desktop's colours as a page shows them: Qt's own scheme, which the
// desktop's pictures have where nothing else is set.
uint32_t desktopRgb(Color c)
{
    switch (c.systemIndex()) {
    case DesktopColor::Button.systemIndex(): return 0xEFEFEF;
    case DesktopColor::ButtonText.systemIndex(): return 0x000000;
    case DesktopColor::ToolTip.systemIndex(): return 0xFFFFDC;
    default: return 0x000000;
    }
}

// The text's pixels, as the page's fonts draw it without smoothing: one
// byte a pixel, 1 where the text is.
struct TextMask {
    int width = 0, height = 0;
    double lineHeight = 0;
    std::vector<uint8_t> set;
};

TextMask renderText(const std::string& text)
{
    TextMask m;
    int size[3] = {0, 0, 0};
    EM_ASM(
        {
            var c = Module.textCanvas || (Module.textCanvas = new OffscreenCanvas(1, 1));
            var g = c.getContext('2d');
            g.font = '12px "DejaVu Sans", sans-serif';
            var w = Math.ceil(g.measureText(UTF8ToString($0)).width) + 2;
            HEAP32[$1 >> 2] = w;
            HEAP32[($1 >> 2) + 1] = 15;
            HEAP32[($1 >> 2) + 2] = 15;
        },
        text.c_str(), size);
    m.width = size[0];
    m.height = size[1];
    m.lineHeight = size[2];
    if (m.width <= 0 || m.height <= 0)
        return m;
    m.set.assign(size_t(m.width) * m.height, 0);
    EM_ASM(
        {
            var c = Module.textCanvas;
            c.width = $2;
            c.height = $3;
            var g = c.getContext('2d');
            g.font = '12px "DejaVu Sans", sans-serif';
            g.textBaseline = 'top';
            g.fillStyle = '#000';
            g.fillText(UTF8ToString($0), 0, 1);
            var d = g.getImageData(0, 0, $2, $3).data;
            for (var i = 0; i < $2 * $3; i++)
                HEAPU8[$1 + i] = d[i * 4 + 3] >= 128 ? 1 : 0;
        },
        text.c_str(), m.set.data(), m.width, m.height);
    return m;
}

} // namespace

uint32_t WebPicture::resolve(Color c) const
{
    const uint32_t rgb = c.isSystem() ? desktopRgb(c) : (uint32_t(c.red()) << 16 | uint32_t(c.green()) << 8 | c.blue());
    // R, G, B, A in memory.
    return 0xFF000000u | (rgb >> 16 & 0xFF) | (rgb & 0xFF00) | (rgb & 0xFF) << 16;
}

void WebPicture::resize(int width, int height)
{
    width_ = std::max(0, width);
    height_ = std::max(0, height);
    drawn_.assign(size_t(width_) * height_, resolve(background_));
    shown_ = drawn_;
    if (!number_)
        number_ = ++lastNumber;
    MAIN_THREAD_EM_ASM({ DrawingPage.picture($0, $1, $2, $3, $4, $5); }, number_, shown_.data(), width_, height_,
                       &lock_, &generation_);
    tellGrid();
}

void WebPicture::setUserScale(const ScaleRect& s)
{
    scale_ = s;
    if (number_)
        tellGrid();
}

void WebPicture::tellGrid() const
{
    MAIN_THREAD_ASYNC_EM_ASM({ DrawingPage.pictureScale($0, $1, $2, $3, $4, $5, $6); }, number_, scale_.left,
                             scale_.top, scale_.width, scale_.height, scale_.twips ? 1 : 0, int(resolve(background_)));
}

Raster WebPicture::raster() { return Raster(drawn_.data(), width_, height_, width_); }

void WebPicture::present(const PixelRect& changed)
{
    if (changed.empty())
        return;
    const int left = std::max(0, changed.left), right = std::min(width_ - 1, changed.right);
    const int top = std::max(0, changed.top), bottom = std::min(height_ - 1, changed.bottom);
    while (lock_.exchange(1, std::memory_order_acquire))
        ;
    for (int y = top; y <= bottom && left <= right; ++y)
        std::memcpy(&shown_[size_t(y) * width_ + left], &drawn_[size_t(y) * width_ + left],
                    size_t(right - left + 1) * 4);
    generation_.fetch_add(1, std::memory_order_relaxed);
    lock_.store(0, std::memory_order_release);
}

void WebPicture::fill()
{
    std::fill(drawn_.begin(), drawn_.end(), resolve(background_));
    present({0, 0, width_ - 1, height_ - 1});
}

void WebPicture::clear() { fill(); }

void WebPicture::setBackground(Color c)
{
    background_ = c;
    fill();
    if (number_)
        tellGrid();
}

void WebPicture::forget()
{
    if (retention_ == Retention::Lost)
        fill();
}

PrintedText WebPicture::print(const std::string& text, double x, double y, Color color)
{
    PrintedText printed;
    const TextMask mask = renderText(text);
    printed.lineHeight = mask.lineHeight;
    if (!std::isfinite(x) || !std::isfinite(y) || std::fabs(x) >= 1e7 || std::fabs(y) >= 1e7)
        return printed;
    const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    const uint32_t c = resolve(color);
    for (int j = 0; j < mask.height; ++j) {
        const int py = y0 + j;
        if (py < 0 || py >= height_)
            continue;
        for (int i = 0; i < mask.width; ++i) {
            const int px = x0 + i;
            if (px < 0 || px >= width_ || !mask.set[size_t(j) * mask.width + i])
                continue;
            uint32_t& p = drawn_[size_t(py) * width_ + px];
            if (p != c) {
                p = c;
                printed.changed.include(px, px, py);
            }
        }
    }
    return printed;
}

} // namespace rt
