#pragma once
// The widget behind a drawing surface: it owns an image at the screen's
// device resolution, draws into it and shows the changed pixels at once.
// Internal to the run time.
#include "rt/color.h"
#include "rt/drawing.h"
#include "figurememory.h"
#include "picturesize.h"
#include "screen/overlayspans.h"
#include "raster.h"
#include "screen/x11push.h"
#include "lesson/pixelrecord.h"

#include <QEvent>
#include <QImage>
#include <QWidget>
#include <cstddef>
#include <cstdint>

namespace rt {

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

    // The image, at the widget's current size and device pixel ratio, or
    // the part of it that kPicturePixelLimit allows, to draw into other than
    // through raster().
    QImage& image();
    // The same, to read only.
    const QImage& constImage();
    // Draws into the image, noting what every figure changed for present().
    // When the memory for the image was not there, the first figure after
    // it is the out-of-memory error instead (7), once; later ones draw into
    // what the image is, and the image is not asked for again until the
    // surface's size changes.
    Raster raster();
    // What raster() raises, for a figure that draws into the image itself.
    void prepareToDraw();
    // Looked up again only after events that may rescale the widget.
    double ratio() const;
    QSize deviceSize() const;
    // The size of the picture kept for a surface of this device size.
    static QSize pictureSize(QSize device);

    void setBackground(Color c);
    QRgb resolve(Color c) const;
    // Empties the image to the background colour and shows it.
    void clear();
    // Shows the figures drawn since the last present now, before returning
    // and without taking any input: deviceRect holds the pixels that
    // changed, the spans raster() noted tell them exactly. On X11 they go
    // straight to the window (x11push.h), with whatever the window lost
    // meanwhile; on Wayland to a surface of the canvas's own
    // (waylandpush.h); elsewhere, or where that cannot be done exactly, the
    // canvas repaints the changed pixels at once.
    void present(const PixelRect& deviceRect);
    Retention retention() const { return retention_; }
    // Called when the window is hidden or minimised.
    void forget();

    // Which line last changed each pixel of the image.
    const PixelRecord& drawnBy() const { return drawnBy_; }
    // The pixels of the image within at.. that differ from `before` were
    // drawn past raster() by the figure drawn now.
    void noteDrawn(const QImage& before, QPoint at);

    // The user coordinate system of the surface drawing here, as Scale set
    // it; a shown overlay follows it at once. What else shows coordinates
    // (the readout) hears of the change from the event userScaleChanged,
    // which the canvas sends itself once, when events run again (after the
    // run that set it).
    void setUserScale(const ScaleRect& s);
    const ScaleRect& userScale() const { return userScale_; }
    static QEvent::Type userScaleChanged();
    QRgb backgroundRgb() const { return resolve(background_); }
    // Not owned; null for none.
    void setOverlay(CanvasOverlay* overlay) { overlay_ = overlay; }
    // The overlay was shown or hidden.
    void overlayChanged();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void ensureImage();
    void shortageSeen();
    QSize deviceSize(double ratio) const;
    bool pushPastQt(const QRect& deviceRect, WhenFull whenFull = WhenFull::Merge);
    // What figures changed while the link to the X server was full goes
    // once events run again: no figure may come after the last to send it.
    void sendUnsentOnceIdle();
    void place(uint64_t epoch);
    // The changed pixels with the overlay laid over them, past Qt.
    bool pushOverlaid(X11Target& target, const QImage& overlay, const QRect& deviceRect);
    bool pushComposed(X11Target& target, const QImage& overlay, const QRect& deviceRect);
    // No other widget of the window lies over any part of the canvas.
    bool isWhollyUncovered() const;
    // These logical pixels went to the screen past Qt's window copy (its
    // backing store): it repaints them from the image once events run
    // again, so that a later expose shows the picture as it is.
    void shownPast(const QRect& logical);

    QImage image_;
    QRect shownPast_; // what shownPast covered since the last paint
    std::vector<PixelSpan> drawn_; // noted by raster(), taken by present()
    FigureMemory memory_;          // of the figures drawn into image_ by raster()
    PixelRecord drawnBy_;
    // Where pushes go, as Qt placed the canvas when it was last looked up;
    // looked up again after events that may move, uncover or rescale it.
    struct Placement {
        uint64_t epoch = 0;
        bool pushable = false;
        X11Target target;
    } placement_;
    uint64_t eventsAtPush_ = 0; // events the application had seen at the last push
    bool unsentQueued_ = false; // sendUnsentOnceIdle has its call queued
    mutable uint64_t ratioEpoch_ = 0;
    mutable double ratio_ = 1;
    Color background_ = DesktopColor::Button;
    Retention retention_;
    ScaleRect userScale_;
    bool scaleChangeSent_ = false; // userScaleChanged waits to be taken
    CanvasOverlay* overlay_ = nullptr;
    QImage overlaidPixels_;           // scratch for pushOverlaid
    OverlaySpans overlaySpans_;       // the figure's spans with the overlay over them
    std::vector<PixelSpan> overlaid_; // scratch for those
    const QImage* overlayPicture() const { return overlay_ ? overlay_->picture() : nullptr; }
    // The picture that could not be had, and whether that was reported.
    QSize refused_;
    double refusedRatio_ = 0;
    enum class Shortage { None, Unreported, Reported } shortage_ = Shortage::None;
};

namespace detail {
// For tests: a picture that needs more bytes than this is not had, as when
// the memory is not there. SIZE_MAX (the default) lets memory decide.
void limitPictureMemory(std::size_t bytes);
} // namespace detail

// A system colour as the desktop's palette gives it.
QColor desktopColor(Color c, const QPalette& palette);

} // namespace rt
