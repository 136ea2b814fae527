#include "toolinput.h"

#include "canvas.h"
#include "formwindow.h"
#include "picturecommands.h"

#include <QApplication>
#include <QKeySequence>
#include <QWindow>

namespace rt::detail {

namespace {
const char* const kLessonProperty = "rtLessonWindow";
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
