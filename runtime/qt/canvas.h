#pragma once
// The widget behind a drawing surface: it owns an image at the screen's
// device resolution, draws into it and shows the changed pixels at once.
// Internal to the run time.
#include "color.h"
#include "drawing.h"
#include "overlayspans.h"
#include "raster.h"

#include <QImage>
#include <QWidget>

namespace rt {

struct X11Target;

// What the screen shows over a canvas's image and never goes into it (the
// coordinate grid), laid over every figure as it reaches the screen.
class CanvasOverlay {
public:
    virtual ~CanvasOverlay() = default;
    // At the image's device size, with premultiplied alpha; null while
    // nothing is shown.
    virtual const QImage* picture() = 0;
};

class Canvas : public QWidget {
public:
    Canvas(QWidget* parent, Retention retention);

    // The image, at the widget's current size and device pixel ratio.
    QImage& image();
    // Draws into the image, noting the spans of every figure for present().
    Raster raster();
    double ratio() const;
    QSize deviceSize() const;

    void setBackground(Color c);
    QRgb resolve(Color c) const;
    // Empties the image to the background colour and shows it.
    void clear();
    // Shows the figures drawn since the last present now, before returning
    // and without taking any input: deviceRect holds the pixels that
    // changed, the spans raster() noted give the figures whole. On X11 they
    // go straight to the window (x11push.h), on Wayland to a surface of the
    // canvas's own (waylandpush.h); elsewhere, or where that cannot be done
    // exactly, the canvas repaints the changed pixels at once.
    void present(const PixelRect& deviceRect);
    Retention retention() const { return retention_; }
    // Called when the window is hidden or minimised.
    void forget();

    // The user coordinate system of the surface drawing here, as Scale set
    // it; a shown overlay follows it at once.
    void setUserScale(const ScaleRect& s);
    const ScaleRect& userScale() const { return userScale_; }
    QRgb backgroundRgb() const { return resolve(background_); }
    // Not owned; null for none.
    void setOverlay(CanvasOverlay* overlay) { overlay_ = overlay; }
    // The overlay was shown or hidden.
    void overlayChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void ensureImage();
    QSize deviceSize(double ratio) const;
    bool pushPastQt(const QRect& deviceRect);
    // The changed pixels with the overlay laid over them, past Qt.
    bool pushOverlaid(const X11Target& target, const QImage& overlay, const QRect& deviceRect);
    // No other widget of the window lies over any part of the canvas.
    bool isWhollyUncovered() const;
    // These logical pixels went to the screen past Qt's window copy (its
    // backing store): it repaints them from the image once events run
    // again, so that a later expose shows the picture as it is.
    void shownPast(const QRect& logical);

    QImage image_;
    QRect shownPast_; // what shownPast covered since the last paint
    std::vector<PixelSpan> drawn_; // noted by raster(), taken by present()
    Color background_ = DesktopColor::Button;
    Retention retention_;
    ScaleRect userScale_;
    CanvasOverlay* overlay_ = nullptr;
    QImage overlaidPixels_;           // scratch for pushOverlaid
    OverlaySpans overlaySpans_;       // the figure's spans with the overlay over them
    std::vector<PixelSpan> overlaid_; // scratch for those
    const QImage* overlayPicture() const { return overlay_ ? overlay_->picture() : nullptr; }
};

// A system colour as the desktop's palette gives it.
QColor desktopColor(Color c, const QPalette& palette);

} // namespace rt
