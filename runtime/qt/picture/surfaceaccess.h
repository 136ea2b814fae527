#pragma once
// Drawing surfaces as screen readers see them through the desktop's
// accessibility service (AT-SPI on Linux): a picture box is a canvas named
// "Рисунок", a form's own surface a canvas named with the form's caption,
// and each offers the picture commands as its actions. Internal to the run
// time.

namespace rt {

// Installs the accessibility of surfaces once; later calls do nothing.
void installSurfaceAccessibility();

} // namespace rt
