#pragma once
// The coordinate grid over a canvas: lines at round steps of its user
// coordinates, the axes heavier, a few numbers along the lower and the left
// edge. Shown on the screen only, over whatever is drawn; never in the
// image. Internal to the run time.
#include "canvas.h"

#include <QImage>

namespace rt {

enum class Shown { Off, On };

class GridOverlay : public CanvasOverlay {
public:
    // Lives as long as the canvas it sets itself on.
    explicit GridOverlay(Canvas& canvas);
    ~GridOverlay() override;
    GridOverlay(const GridOverlay&) = delete;
    GridOverlay& operator=(const GridOverlay&) = delete;

    void show(Shown s);
    bool shown() const { return shown_ == Shown::On; }

    // The grid as the screen gets it, at the canvas's device size:
    // transparent where it leaves the picture alone. Null while off.
    const QImage* picture() override;

private:
    struct Key {
        QSize size;
        double ratio = 0;
        ScaleRect scale;
        QRgb background = 0;
        bool operator==(const Key&) const;
    };
    void render(const Key& key);

    Canvas& canvas_;
    Shown shown_ = Shown::Off;
    QImage picture_;
    Key key_;
};

} // namespace rt
