#include "formwindow.h"

#include "captionfit.h"
#include "identity.h"

#include <QCloseEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace rt {

FormWindow::FormWindow() : canvas_(new Canvas(this, Retention::Lost))
{
    canvas_->lower();
    markWithProgramIcon(*this);
}

void FormWindow::closeEvent(QCloseEvent* event)
{
    event->accept();
    if (!closingByProgram && onUserClose)
        onUserClose();
}

void FormWindow::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::WindowStateChange && isMinimized() && onMinimised)
        onMinimised();
    QWidget::changeEvent(event);
}

void FormWindow::resizeEvent(QResizeEvent*) { canvas_->setGeometry(rect()); }

void WrapButton::paintEvent(QPaintEvent*)
{
    QStylePainter p(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    const QString caption = option.text;
    option.text.clear();
    p.drawControl(QStyle::CE_PushButton, option);
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    const int shift = isDown() ? 1 : 0;
    const QRect area = rect().adjusted(3 + shift, 2 + shift, -3 + shift, -2 + shift);
    const CaptionLayout layout = fitCaption(p.font(), caption, area);
    p.setFont(layout.font);
    p.drawText(area, layout.flags, caption);
}

PictureFrame::PictureFrame(QWidget* parent, Retention retention)
    : QFrame(parent), canvas_(new Canvas(this, retention))
{
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(border);
    setFocusPolicy(Qt::StrongFocus);
}

void PictureFrame::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    if (!hasFocus())
        return;
    QPainter p(this);
    const QColor mark = palette().color(QPalette::Active, QPalette::Highlight);
    const QRect r = rect();
    for (const QRect& side : {QRect(0, 0, r.width(), border), QRect(0, r.height() - border, r.width(), border),
                              QRect(0, 0, border, r.height()), QRect(r.width() - border, 0, border, r.height())})
        p.fillRect(side, mark);
}

void PictureFrame::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    canvas_->setGeometry(rect().adjusted(border, border, -border, -border));
}

} // namespace rt
