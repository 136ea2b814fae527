#pragma once
// A clean slate for each in-process program test: no form loaded, the
// program not ended, input boxes answered from a script.
#include <rt/form.h>
#include "testing.h"

#include <QEvent>
#include <QWidget>
#include <gtest/gtest.h>

// Sees every paint of a surface on screen, as it happens: onPaint() runs
// with the surface's picture as it is then.
class PaintWatcher : public QObject {
public:
    explicit PaintWatcher(rt::Surface& surface) : surface_(surface) { surface.canvas().installEventFilter(this); }
    ~PaintWatcher() override { surface_.canvas().removeEventFilter(this); }

protected:
    virtual void onPaint(const QImage& picture) = 0;

private:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            onPaint(rt::testing::picture(surface_));
        return false;
    }

    rt::Surface& surface_;
};

// The widget that Tab moves the focus to from w.
inline QWidget* nextTabStop(QWidget* w)
{
    QWidget* next = w->nextInFocusChain();
    while (next != w && !(next->focusPolicy() & Qt::TabFocus))
        next = next->nextInFocusChain();
    return next;
}

// Shows the form and lets the desktop expose it, as the event loop would
// before the first click.
inline void showExposed(rt::Form& f)
{
    f.Show();
    rt::testing::settle();
}

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override { rt::testing::reset(); }
    void TearDown() override { rt::testing::reset(); }

    rt::testing::ScriptedDesktop desktop;
};
