#include "picturemenu.h"

#include "formwindow.h"
#include "lesson/lessonkeys.h"
#include "lesson/listing.h"
#include "picturetools.h"
#include "surfaceaccess.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QMenu>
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
    Canvas* best = nullptr;
    for (size_t i = 1; i < surfaces_.size(); ++i) {
        const QSize s = surfaces_[i]->size(), b = best ? best->size() : QSize();
        if (!best || s.width() * s.height() > b.width() * b.height())
            best = surfaces_[i];
    }
    return best ? *best : *surfaces_.front();
}

bool PictureMenu::eventFilter(QObject* watched, QEvent* event)
{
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

void PictureMenu::popUp(Canvas& canvas, QPoint globalPos)
{
    SurfaceTools* tools = SurfaceTools::of(canvas);
    if (!tools)
        return;
    QMenu menu(&window_);
    const std::vector<PictureCommandInfo>& commands = pictureCommands();
    for (size_t i = 0; i < actions_.size(); ++i) {
        if (commands[i].checkable && (i == 0 || !commands[i - 1].checkable))
            menu.addSeparator();
        actions_[i]->setChecked(tools->isOn(commands[i].command));
        menu.addAction(actions_[i]);
    }
    menu.addSeparator();
    menu.addAction(listing_);
    pinned_ = &canvas;
    menu.exec(globalPos);
    pinned_ = nullptr;
}

void PictureMenu::triggered(size_t index)
{
    Canvas& canvas = pinned_ ? *pinned_ : target(QCursor::pos());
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
