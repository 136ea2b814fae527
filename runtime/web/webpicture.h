#pragma once
// The web front end's picture: the pixels the program draws on, in the
// program's thread, and a copy of them that the page reads at every
// animation frame, under a lock, once its generation has moved on. Pixels
// are R, G, B, A bytes, as a canvas's image data has them.
#include "picture.h"
#include "rt/drawing.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace rt {

class WebPicture : public Picture {
public:
    explicit WebPicture(Retention retention) : retention_(retention) {}
    WebPicture(const WebPicture&) = delete;
    WebPicture& operator=(const WebPicture&) = delete;

    // Sized once, as the form is built; the page then shows it on the
    // canvas of that number.
    void resize(int width, int height);
    int number() const { return number_; }
    // Hidden: a picture that is not kept is empty when shown again.
    void forget();

    double ratio() const override { return 1; }
    int deviceWidth() const override { return width_; }
    int deviceHeight() const override { return height_; }
    void setUserScale(const ScaleRect& s) override;
    uint32_t resolve(Color c) const override;
    Raster raster() override;
    PrintedText print(const std::string& text, double x, double y, Color color) override;
    void present(const PixelRect& changed) override;
    void clear() override;
    void setBackground(Color c) override;

private:
    void fill();
    // What the page's grid and readout go by: the user scale, the background.
    void tellGrid() const;

    Retention retention_;
    int number_ = 0;
    int width_ = 0, height_ = 0;
    Color background_ = DesktopColor::Button;
    ScaleRect scale_;
    std::vector<uint32_t> drawn_; // what the figures draw on
    std::vector<uint32_t> shown_; // what the page copies
    alignas(4) std::atomic<int32_t> lock_{0};
    alignas(4) std::atomic<int32_t> generation_{0};
};

} // namespace rt
