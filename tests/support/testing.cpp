#include "testing.h"

#include "lesson/listing.h"
#include "lesson/stepping.h"

#include <rt/program.h>

#include <QCoreApplication>
#include <QEvent>
#include <map>

namespace rt::testing {

namespace {

struct Drawn {
    std::vector<GraphicsCall> calls;
    PixelRect lastChange;
};

class Watch : public SurfaceObserver {
public:
    void called(const Surface& s, const GraphicsCall& call) override { drawn[&s].calls.push_back(call); }
    void changed(const Surface& s, const PixelRect& pixels) override { drawn[&s].lastChange = pixels; }
    void gone(const Surface& s) override { drawn.erase(&s); }

    std::map<const Surface*, Drawn> drawn;
};

Watch& watch()
{
    static Watch w;
    return w;
}

} // namespace

void watchSurfaces() { observeSurfaces(&watch()); }

const std::vector<GraphicsCall>& calls(const Surface& s) { return watch().drawn[&s].calls; }
void forgetCalls(const Surface& s) { watch().drawn[&s].calls.clear(); }
PixelRect lastChange(const Surface& s) { return watch().drawn[&s].lastChange; }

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
