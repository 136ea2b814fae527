// What the shared drawing code asks of the desktop's lesson tools, which
// the page does not have yet: no pause, no step, no listing, no display
// that can go away.
#include "lesson/stepping.h"
#include "screen/display.h"

namespace rt::detail {

void holdBeforeFigure(SiteIndex) {}
void tellFigureDrawn() {}
bool displayLost() { return false; }

} // namespace rt::detail
