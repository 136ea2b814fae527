#pragma once
// The picture commands of a form: a context menu on every drawing surface
// (the form's own and each picture box's) and the same commands on keys
// that no program uses, Ctrl+S, Ctrl+C, Ctrl+P, F2 and F3, while the form
// is active. The menu acts on the surface it was opened on; a key on the
// surface under the pointer, else the form's largest picture box, else the
// form. Saving, copying and printing the form's own surface on a form that
// has picture boxes act on its largest picture box: the page or the file
// carries a picture, never the bare form around one. The Menu key and
// Shift+F10 open the menu of the focused picture box, else of the surface a
// key would act on. Internal to the run time.
#include <QObject>
#include <QPoint>
#include <vector>

class QAction;

namespace rt {

class Canvas;
class FormWindow;

class PictureMenu : public QObject {
public:
    // Gives every surface of the window its tools and the window the menu
    // and the keys; lives as a child of the window.
    static PictureMenu& attach(FormWindow& window);

    // The surface that a key pressed with the pointer at this global
    // position acts on.
    Canvas& target(QPoint globalPointer) const;
    // The form's own canvas first, then its picture boxes'.
    const std::vector<Canvas*>& surfaces() const { return surfaces_; }
    // The window's actions, in the menu's order.
    const std::vector<QAction*>& actions() const { return actions_; }
    // The menu's item before its on-off settings: the program's listing (F4).
    QAction* listingAction() const { return listing_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit PictureMenu(FormWindow& window);
    void popUp(Canvas& canvas, QPoint globalPos);
    // The surface the menu opened from the keyboard belongs to.
    Canvas& keyboardTarget() const;
    void triggered(size_t index);
    // The surface whose picture a save, copy or print of this surface takes.
    Canvas& pictureOn(Canvas& surface) const;
    Canvas* largestPictureBox() const; // null on a form without one

    FormWindow& window_;
    std::vector<Canvas*> surfaces_;
    std::vector<QAction*> actions_;
    QAction* listing_ = nullptr;
    Canvas* pinned_ = nullptr; // the surface the open menu belongs to
};

} // namespace rt
