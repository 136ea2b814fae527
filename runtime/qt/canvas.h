#pragma once
// The widget behind a drawing surface: the picture (picture.h) of the Qt
// front end. It owns an image at the screen's device resolution and draws
// into it; its presenter shows the changed pixels at once. Internal to the
// run time.
#include "rt/color.h"
#include "rt/drawing.h"
#include "figurememory.h"
#include "picture.h"
#include "picturesize.h"
#include "raster.h"
#include "lesson/pixelrecord.h"

#include <QEvent>
#include <QImage>
#include <QWidget>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace rt {

class Presenter;
class ScreenRoutes;

// What the screen shows over a canvas's image and never goes into it (the
// coordinate grid), laid over every figure as it reaches the screen.
class CanvasOverlay {
public:
    virtual ~CanvasOverlay() = default;
    // At the image's device size, with premultiplied alpha; null while
    // nothing is shown.
    virtual const QImage* picture() = 0;
};

// The picture is kept here; a presenter (screen/presenter.h), chosen for
// every layout epoch, puts its changes on the screen.
class Canvas : public QWidget, public Picture {
public:
    Canvas(QWidget* parent, Retention retention);
    ~Canvas() override;

    // The image, at the widget's current size and device pixel ratio, or
    // the part of it that kPicturePixelLimit allows, to read.
    const QImage& constImage();
    // Draws into the image, noting what every figure changed for present().
    // When the memory for the image was not there, the first figure after
    // it is the out-of-memory error instead (7), once; later ones draw into
    // what the image is, and the image is not asked for again until the
    // surface's size changes.
    Raster raster() override;
    // What raster() raises, for a figure that draws into the image itself.
    void prepareToDraw();
    // Looked up again only after events that may rescale the widget.
    double ratio() const override;
    QSize deviceSize() const;
    int deviceWidth() const override { return deviceSize().width(); }
    int deviceHeight() const override { return deviceSize().height(); }
    // The size of the picture kept for a surface of this device size.
    static QSize pictureSize(QSize device);

    void setBackground(Color c) override;
    QRgb resolve(Color c) const override;
    // Empties the image to the background colour and shows it.
    void clear() override;
    // In the widget's font, without antialiasing, in the colour.
    PrintedText print(const std::string& text, double x, double y, Color color) override;
    // Shows the figures drawn since the last present now, before returning
    // and without taking any input: deviceRect holds the pixels that
    // changed, the spans raster() noted tell them exactly. The presenter
    // chosen for the canvas's place shows them: on X11 straight to the
    // window, with whatever the window lost meanwhile; on Wayland on a
    // surface of the canvas's own; elsewhere, or where that cannot be done
    // exactly, the canvas repaints the changed pixels at once.
    void present(const PixelRect& deviceRect) override;
    Retention retention() const { return retention_; }
    // The window was hidden or minimised: a picture that is not kept
    // (Retention::Lost) is emptied to its background.
    void loseUnkeptPicture();

    // Which line last changed each pixel of the image.
    const PixelRecord& drawnBy() const { return drawnBy_; }

    // The user coordinate system of the surface drawing here, as Scale set
    // it; a shown overlay follows it at once. What else shows coordinates
    // (the readout) hears of the change from the event userScaleChanged,
    // which the canvas sends itself once, when events run again (after the
    // run that set it).
    void setUserScale(const ScaleRect& s) override;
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
    // Every write into the image other than through raster(): the figure
    // memory forgets what it knew of the pixels.
    template <class Write>
    void writePastRaster(Write&& write)
    {
        ensureImage();
        write(image_);
        memory_.forget();
    }
    // The pixels of the image within at.. that differ from `before` were
    // drawn past raster() by the figure drawn now.
    void noteDrawn(const QImage& before, QPoint at);
    // The presenter for the canvas's place, chosen again after events that
    // may move, uncover or rescale it.
    Presenter& presenter();
    // What figures changed while the link to the screen was full goes once
    // events run again: no figure may come after the last to send it.
    void sendLeftoversOnceIdle();
    // These logical pixels went to the screen past Qt's window copy (its
    // backing store): it repaints them from the image once events run
    // again, so that a later expose shows the picture as it is.
    void shownPast(const QRect& logical);

    QImage image_;
    QRect shownPast_; // what shownPast covered since the last paint
    std::vector<PixelSpan> drawn_; // noted by raster(), taken by present()
    FigureMemory memory_;          // of the figures drawn into image_ by raster()
    PixelRecord drawnBy_;
    std::unique_ptr<ScreenRoutes> routes_;
    Presenter* presenter_ = nullptr; // chosen at placedAt_
    uint64_t placedAt_ = 0;          // the layout epoch
    bool leftoversQueued_ = false;   // sendLeftoversOnceIdle has its call queued
    mutable uint64_t ratioEpoch_ = 0;
    mutable double ratio_ = 1;
    Color background_ = DesktopColor::Button;
    Retention retention_;
    ScaleRect userScale_;
    bool scaleChangeSent_ = false; // userScaleChanged waits to be taken
    CanvasOverlay* overlay_ = nullptr;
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
