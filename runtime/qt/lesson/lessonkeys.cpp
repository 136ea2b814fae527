#include "lessonkeys.h"

#include "duringrun.h"
#include "stepping.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>

namespace rt::detail {

namespace {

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
    hearDuringRun(takeSteppingKey);
    static QPointer<SteppingKeys> keys;
    if (!keys && QCoreApplication::instance()) {
        keys = new SteppingKeys(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(keys);
    }
}

} // namespace rt::detail
