#pragma once
// The widget behind a drawing surface: it owns an image at the screen's
// device resolution, draws into it and shows the changed pixels at once.
// Internal to the run time.
#include "color.h"
#include "drawing.h"
#include "figurememory.h"
#include "raster.h"
#include "x11push.h"

#include <QImage>
#include <QWidget>

namespace rt {

class Canvas : public QWidget {
public:
    Canvas(QWidget* parent, Retention retention);

    // The image, at the widget's current size and device pixel ratio, to
    // draw into other than through raster().
    QImage& image();
    // The same, to read only.
    const QImage& constImage();
    // Draws into the image, noting what every figure changed for present().
    Raster raster();
    // Looked up again only after events that may rescale the widget.
    double ratio() const;
    QSize deviceSize() const;

    void setBackground(Color c);
    QRgb resolve(Color c) const;
    // Empties the image to the background colour and shows it.
    void clear();
    // Shows the figures drawn since the last present now, before returning
    // and without taking any input: deviceRect holds the pixels that
    // changed, the spans raster() noted tell them exactly. On X11 they go
    // straight to the window (x11push.h), with whatever the window lost
    // meanwhile; elsewhere, or where that cannot be done exactly, the canvas
    // repaints the changed pixels at once.
    void present(const PixelRect& deviceRect);
    Retention retention() const { return retention_; }
    // Called when the window is hidden or minimised.
    void forget();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void ensureImage();
    QSize deviceSize(double ratio) const;
    bool pushPastQt(const QRect& deviceRect);
    void place(uint64_t epoch);
    // These logical pixels went to the screen past Qt's window copy (its
    // backing store): it repaints them from the image once events run
    // again, so that a later expose shows the picture as it is.
    void shownPast(const QRect& logical);

    QImage image_;
    QRect shownPast_; // what shownPast covered since the last paint
    std::vector<PixelSpan> drawn_; // noted by raster(), taken by present()
    FigureMemory memory_;          // of the figures drawn into image_ by raster()
    // Where pushes go, as Qt placed the canvas when it was last looked up;
    // looked up again after events that may move, uncover or rescale it.
    struct Placement {
        uint64_t epoch = 0;
        bool pushable = false;
        X11Target target;
    } placement_;
    uint64_t eventsAtPush_ = 0; // events the application had seen at the last push
    mutable uint64_t ratioEpoch_ = 0;
    mutable double ratio_ = 1;
    Color background_ = DesktopColor::Button;
    Retention retention_;
};

// A system colour as the desktop's palette gives it.
QColor desktopColor(Color c, const QPalette& palette);

} // namespace rt
