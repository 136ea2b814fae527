#include "testing.h"

#include "lesson/listing.h"
#include "lesson/stepping.h"

#include "program.h"

#include <QCoreApplication>
#include <QEvent>

namespace rt::testing {

void settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void reset()
{
    delete Listing::open();
    detail::Stepping::the().reset();
    detail::recordingPixels = false;
    detail::unloadAll();
    settle();
    detail::resetEnded();
}

} // namespace rt::testing
