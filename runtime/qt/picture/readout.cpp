#include "picture/readout.h"

#include "canvas.h"
#include "ruler.h"
#include "usermap.h"

#include <QCursor>
#include <QEvent>
#include <QMouseEvent>
#include <algorithm>
#include <cmath>

namespace rt {

std::string readoutAt(const Canvas& canvas, QPoint at)
{
    const QSize d = canvas.deviceSize();
    const double r = canvas.ratio();
    const UserMap map = UserMap::of(canvas.userScale(), r, d.width(), d.height());
    const double x0 = map.userX(0), x1 = map.userX(d.width()), y0 = map.userY(0), y1 = map.userY(d.height());
    return readoutText(map.userX((at.x() + 0.5) * r), map.userY((at.y() + 0.5) * r), x1 - x0, y1 - y0);
}

std::string drawnByAt(const Canvas& canvas, QPoint at)
{
    const double r = canvas.ratio();
    const SiteIndex site = canvas.drawnBy().at(int(std::floor((at.x() + 0.5) * r)), int(std::floor((at.y() + 0.5) * r)));
    if (!site)
        return {};
    const CallSite& c = detail::callSite(site);
    return " — строка " + std::to_string(c.line) + ", " + c.file;
}

Readout::Readout(Canvas& canvas) : QObject(&canvas), canvas_(canvas), label_(new QLabel(canvas.window()))
{
    label_->setObjectName("readout");
    label_->setAttribute(Qt::WA_TransparentForMouseEvents);
    label_->setFocusPolicy(Qt::NoFocus);
    label_->setFrameStyle(QFrame::Box | QFrame::Plain);
    label_->setMargin(2);
    label_->setAutoFillBackground(true);
    QPalette p = label_->palette();
    p.setColor(QPalette::Window, p.color(QPalette::ToolTipBase));
    p.setColor(QPalette::WindowText, p.color(QPalette::ToolTipText));
    label_->setPalette(p);
    label_->hide();
    canvas_.installEventFilter(this);
}

Readout::~Readout()
{
    // The window may have taken the label with it already.
    delete label_.data();
}

void Readout::show(Shown s)
{
    shown_ = s;
    if (shown())
        detail::startRecordingPixels(); // the line that drew a pixel, for pixels drawn from now on
    canvas_.setMouseTracking(shown());
    followPointer();
}

void Readout::followPointer()
{
    const QPoint at = canvas_.mapFromGlobal(QCursor::pos());
    if (shown() && canvas_.isVisible() && canvas_.rect().contains(at) && canvas_.underMouse())
        follow(at);
    else if (label_)
        label_->hide();
}

bool Readout::eventFilter(QObject*, QEvent* event)
{
    if (event->type() == Canvas::userScaleChanged() && shown()) {
        followPointer();
        return false;
    }
    switch (event->type()) {
    case QEvent::MouseMove:
        if (shown())
            follow(static_cast<QMouseEvent*>(event)->position().toPoint());
        break;
    case QEvent::Leave:
    case QEvent::Hide:
        if (label_)
            label_->hide();
        break;
    default:
        break;
    }
    return false;
}

void Readout::follow(QPoint at)
{
    if (!label_)
        return;
    if (!canvas_.rect().contains(at)) {
        label_->hide();
        return;
    }
    label_->setText(QString::fromStdString(readoutAt(canvas_, at) + drawnByAt(canvas_, at)));
    label_->adjustSize();
    // Below and right of the pointer; turned to the other side near an edge.
    QWidget* window = label_->parentWidget();
    const QPoint pointer = canvas_.mapTo(window, at);
    QPoint place = pointer + QPoint(14, 18);
    if (place.x() + label_->width() > window->width())
        place.setX(pointer.x() - 6 - label_->width());
    if (place.y() + label_->height() > window->height())
        place.setY(pointer.y() - 6 - label_->height());
    label_->move(QPoint(std::max(0, place.x()), std::max(0, place.y())));
    label_->raise();
    label_->show();
}

} // namespace rt
