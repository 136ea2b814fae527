#include "picture/picturemenu.h"

#include "rt/desktop.h"
#include "formwindow.h"
#include "lesson/lessonkeys.h"
#include "lesson/listing.h"
#include "picture/picturetools.h"
#include "picture/surfaceaccess.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <algorithm>

namespace rt {

PictureMenu& PictureMenu::attach(FormWindow& window) { return *new PictureMenu(window); }

PictureMenu::PictureMenu(FormWindow& window) : QObject(&window), window_(window)
{
    installSurfaceAccessibility();
    surfaces_.push_back(window.canvas());
    for (QObject* o : window.children())
        if (auto* frame = dynamic_cast<PictureFrame*>(o)) {
            surfaces_.push_back(frame->canvas());
            frame->installEventFilter(this); // its border belongs to the picture
        }
    for (Canvas* c : surfaces_) {
        new SurfaceTools(*c);
        c->installEventFilter(this);
    }
    window.installEventFilter(this); // the menu's keys where no surface takes them
    const std::vector<PictureCommandInfo>& commands = pictureCommands();
    for (size_t i = 0; i < commands.size(); ++i) {
        auto* a = new QAction(QString::fromUtf8(commands[i].text), &window);
        a->setShortcut(QKeySequence(QString::fromLatin1(commands[i].shortcut)));
        a->setShortcutContext(Qt::WindowShortcut);
        a->setCheckable(commands[i].checkable);
        connect(a, &QAction::triggered, this, [this, i] { triggered(i); });
        window.addAction(a);
        actions_.push_back(a);
    }
    listing_ = new QAction(QString::fromUtf8(kListingText), &window);
    listing_->setShortcut(QKeySequence(QString::fromLatin1(kListingShortcut)));
    listing_->setShortcutContext(Qt::WindowShortcut);
    connect(listing_, &QAction::triggered, this, [this] { Listing::show(&window_); });
    window.addAction(listing_);
    detail::hearSteppingKeys();
}

Canvas& PictureMenu::target(QPoint globalPointer) const
{
    for (QWidget* w = QApplication::widgetAt(globalPointer); w && w->window() == &window_; w = w->parentWidget()) {
        if (auto* frame = dynamic_cast<PictureFrame*>(w))
            return *frame->canvas();
        if (auto* c = dynamic_cast<Canvas*>(w))
            return *c;
    }
    // Not over a surface: the largest picture box, else the form.
    Canvas* box = largestPictureBox();
    return box ? *box : *surfaces_.front();
}

Canvas* PictureMenu::largestPictureBox() const
{
    Canvas* best = nullptr;
    for (size_t i = 1; i < surfaces_.size(); ++i) {
        const QSize s = surfaces_[i]->size(), b = best ? best->size() : QSize();
        if (!best || s.width() * s.height() > b.width() * b.height())
            best = surfaces_[i];
    }
    return best;
}

namespace {

bool isShiftF10(const QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    return key->key() == Qt::Key_F10 && (key->modifiers() & ~Qt::KeypadModifier) == Qt::ShiftModifier;
}

bool isMenuKey(const QEvent* event)
{
    return event->type() == QEvent::ContextMenu
           && static_cast<const QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Keyboard;
}

} // namespace

bool PictureMenu::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &window_) {
        // Shift+F10 as the Menu key, from whichever control has the focus;
        // the Menu key itself where that control has no menu of its own.
        if (isShiftF10(event) || isMenuKey(event)) {
            Canvas& canvas = keyboardTarget();
            popUp(canvas, canvas.mapToGlobal(canvas.rect().center()));
            return true;
        }
        return false;
    }
    if (event->type() == QEvent::ContextMenu) {
        Canvas* canvas = dynamic_cast<Canvas*>(watched);
        if (auto* frame = dynamic_cast<PictureFrame*>(watched))
            canvas = frame->canvas();
        if (canvas) {
            popUp(*canvas, static_cast<QContextMenuEvent*>(event)->globalPos());
            return true;
        }
    }
    return false;
}

Canvas& PictureMenu::keyboardTarget() const
{
    if (auto* frame = dynamic_cast<PictureFrame*>(QApplication::focusWidget()); frame && frame->window() == &window_)
        return *frame->canvas();
    return target(QCursor::pos());
}

void PictureMenu::popUp(Canvas& canvas, QPoint globalPos)
{
    SurfaceTools* tools = SurfaceTools::of(canvas);
    if (!tools)
        return;
    QMenu menu(&window_);
    const std::vector<PictureCommandInfo>& commands = pictureCommands();
    for (size_t i = 0; i < actions_.size(); ++i) {
        if (commands[i].checkable && (i == 0 || !commands[i - 1].checkable)) {
            menu.addAction(listing_); // the last of the commands, before the settings
            menu.addSeparator();
        }
        actions_[i]->setChecked(tools->isOn(commands[i].command));
        menu.addAction(actions_[i]);
    }
    pinned_ = &canvas;
    const QPointer<PictureMenu> self = this;
    detail::execMenu(menu, globalPos); // released, not destroyed, should the form go meanwhile
    if (self)
        pinned_ = nullptr;
}

Canvas& PictureMenu::pictureOn(Canvas& surface) const
{
    Canvas* box = largestPictureBox();
    // The form's own surface around its picture boxes is no picture: the largest box is.
    return &surface == surfaces_.front() && box ? *box : surface;
}

void PictureMenu::triggered(size_t index)
{
    Canvas& surface = pinned_ ? *pinned_ : target(QCursor::pos());
    const bool ofPicture = !pictureCommands()[index].checkable; // save, copy, print
    Canvas& canvas = ofPicture ? pictureOn(surface) : surface;
    SurfaceTools* tools = SurfaceTools::of(canvas);
    if (!tools)
        return;
    const PictureCommand command = pictureCommands()[index].command;
    // The menu closes before a dialog opens.
    pinned_ = nullptr;
    tools->run(command);
    if (pictureCommands()[index].checkable)
        actions_[index]->setChecked(tools->isOn(command)); // the surface's own setting, not the last one shown
}

} // namespace rt
