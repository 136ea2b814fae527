#pragma once
// Qt's route: the canvas repaints the changed pixels at once, through Qt's
// copy of the window. Where no other route can show a figure exactly, this
// one does. Internal to the run time.
#include "screen/presenter.h"

class QWidget;

namespace rt {

class RepaintPresenter : public Presenter {
public:
    // The widget repainted; not owned.
    explicit RepaintPresenter(QWidget& canvas) : canvas_(canvas) {}
    void place(const ScreenPlace& place) override { ratio_ = place.ratio; }
    Shown show(const Changes& changes) override;

private:
    QWidget& canvas_;
    double ratio_ = 1;
};

} // namespace rt
