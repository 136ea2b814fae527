#pragma once
// What Qt's Wayland windows are made of: shared-memory buffers only.
//
// Every window of the run time is painted by Qt's raster engine, and the
// pictures go to sub-surfaces of our own (waylandpush.cpp); nothing is ever
// drawn with OpenGL. Qt's default client buffer integration ("wayland-egl")
// initialises EGL all the same, which maps Mesa and LLVM into the process:
// more than half of its memory. The run time gives Qt's Wayland platform an
// integration of its own instead (shmbuffersplugin.cpp, a plugin that Qt
// loads only on Wayland) that makes no EGL display, window or context; the
// windows stay Qt's shm windows, and keep the decorations Qt draws on them.
// Internal to the run time.

namespace rt::detail {

// Selects that integration for the application about to be made, unless
// the user chose one in QT_WAYLAND_CLIENT_BUFFER_INTEGRATION. Does nothing
// where this Qt is not the one the integration is built for, or where the
// plugin is not to be found.
void chooseShmOnlyWaylandBuffers();

} // namespace rt::detail
