#include "screen/layoutevents.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QPointer>

namespace rt::layoutEvents {

namespace {

uint64_t layouts = 1;
uint64_t every = 0;

class Filter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        ++every;
        switch (e->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::ShowToParent:
        case QEvent::HideToParent:
        case QEvent::ZOrderChange:
        case QEvent::ParentChange:
        case QEvent::ChildAdded:
        case QEvent::ChildRemoved:
        case QEvent::WinIdChange:
        case QEvent::ScreenChangeInternal:
        case QEvent::PlatformSurface:
        case QEvent::Expose:
        case QEvent::WindowStateChange:
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
        case QEvent::DevicePixelRatioChange:
#endif
            ++layouts;
            break;
        default:
            break;
        }
        return false;
    }
};

} // namespace

uint64_t epoch()
{
    static QPointer<Filter> filter;
    if (!filter) {
        if (QCoreApplication* app = QCoreApplication::instance()) {
            filter = new Filter(app);
            app->installEventFilter(filter);
        }
        ++layouts;
    }
    return layouts;
}

uint64_t all()
{
    epoch();
    return every;
}

} // namespace rt::layoutEvents
