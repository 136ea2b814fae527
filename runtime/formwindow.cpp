/*
 * Turns window events into calls on a form and keeps each canvas filling its widget. No layout is
 * used, so every resize event must set the canvas geometry again. Close and minimise events reach
 * the form only while form_ is set.
 */
#include "formwindow.h"

#include "form.h"

#include <QCloseEvent>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace rt {

FormWindow::FormWindow() : canvas_(new Canvas(this, Retention::Lost))
{
    canvas_->lower();
}

void FormWindow::closeEvent(QCloseEvent* event)
{
    event->accept();
    // A close begun by the run time must not be handled as the user's.
    if (!closingByProgram && form_)
        form_->userClosed();
}

void FormWindow::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::WindowStateChange && isMinimized() && form_)
        form_->windowHidden();
    QWidget::changeEvent(event);
}

void FormWindow::resizeEvent(QResizeEvent*) { canvas_->setGeometry(rect()); }

void WrapButton::paintEvent(QPaintEvent*)
{
    QStylePainter p(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    const QString caption = option.text;
    // The style draws the button without text; the caption follows separately, with word wrap.
    option.text.clear();
    p.drawControl(QStyle::CE_PushButton, option);
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    // Pressed, the side margins 3 and -3 become 4 and -2: the text moves one pixel, its width
    // unchanged.
    const int shift = isDown() ? 1 : 0;
    p.drawText(rect().adjusted(3 + shift, 2 + shift, -3 + shift, -2 + shift),
               Qt::AlignCenter | Qt::TextWordWrap, caption);
}

PictureFrame::PictureFrame(QWidget* parent, Retention retention)
    : QFrame(parent), canvas_(new Canvas(this, retention))
{
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(border);
    setFocusPolicy(Qt::StrongFocus);
}

void PictureFrame::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    canvas_->setGeometry(rect().adjusted(border, border, -border, -border));
}

} // namespace rt
