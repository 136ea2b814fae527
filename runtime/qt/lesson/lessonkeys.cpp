#include "lessonkeys.h"

#include "canvas.h"
#include "formwindow.h"
#include "listing.h"
#include "picture/picturetools.h"
#include "stepping.h"

#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QPointer>
#include <QWindow>

namespace rt::detail {

namespace {

const char* const kLessonProperty = "rtLessonWindow";

// The press acted on last: Qt hands one press to the window and then to the
// widget with the keyboard focus.
const QEvent* lastPress = nullptr;
unsigned long lastStamp = 0;

class SteppingKeys : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override { return takeSteppingKey(watched, event); }
};

} // namespace

bool takeSteppingKey(const QObject*, const QEvent* event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    if (key->modifiers() != Qt::NoModifier || (key->key() != Qt::Key_F5 && key->key() != Qt::Key_F10))
        return false;
    if (event->type() == QEvent::KeyRelease || key->isAutoRepeat())
        return true;
    if (event == lastPress && key->timestamp() == lastStamp)
        return true;
    lastPress = event;
    lastStamp = key->timestamp();
    if (key->key() == Qt::Key_F5)
        Stepping::the().togglePause();
    else
        Stepping::the().step();
    return true;
}

void hearSteppingKeys()
{
    static QPointer<SteppingKeys> keys;
    if (!keys && QCoreApplication::instance()) {
        keys = new SteppingKeys(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(keys);
    }
}

void markLessonWindow(QWidget* window) { window->setProperty(kLessonProperty, true); }

bool isLessonWindow(const QObject* o)
{
    if (o->isWidgetType())
        return static_cast<const QWidget*>(o)->window()->property(kLessonProperty).toBool();
    if (o->isWindowType())
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->windowHandle() == o)
                return w->property(kLessonProperty).toBool();
    return false;
}

bool isPictureSurface(const QObject* o)
{
    return dynamic_cast<const Canvas*>(o) || dynamic_cast<const PictureFrame*>(o);
}

bool isToolKey(QKeyCombination key)
{
    const QKeySequence pressed(key);
    if (pressed == QKeySequence(QString::fromLatin1(kListingShortcut)))
        return true;
    for (const PictureCommandInfo& c : pictureCommands())
        if (pressed == QKeySequence(QString::fromLatin1(c.shortcut)))
            return true;
    return false;
}

} // namespace rt::detail
