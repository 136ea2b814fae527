#include "screen/waylandbuffers.h"

#include <QLibraryInfo>
#include <QString>
#include <QVersionNumber>
#include <cstdlib>
#include <limits.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace rt::detail {

#ifdef DRAWING_SHM_BUFFERS // the plugin's file name, where the build makes one
namespace {

constexpr char variable[] = "QT_WAYLAND_CLIENT_BUFFER_INTEGRATION";
constexpr char key[] = "drawing-shm-only"; // the plugin's only key (shmbuffersplugin.json)
constexpr char file[] = "/wayland-graphics-integration-client/" DRAWING_SHM_BUFFERS;

bool exists(const std::string& path)
{
    struct stat s;
    return stat(path.c_str(), &s) == 0 && S_ISREG(s.st_mode);
}

// Where Qt looks for it: beside the executable (the build tree), or among
// Qt's own plugins (where the package installs it). A key that no plugin
// answers would leave Qt's windows without any integration, and so
// without their title bars.
bool pluginFound()
{
    char exe[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n > 0) {
        const std::string path(exe, size_t(n));
        if (exists(path.substr(0, path.rfind('/')) + file))
            return true;
    }
    return exists(QLibraryInfo::path(QLibraryInfo::PluginsPath).toStdString() + file);
}

} // namespace
#endif

void chooseShmOnlyWaylandBuffers()
{
#ifdef DRAWING_SHM_BUFFERS
    // The plugin declares private classes of Qt 6.4.2, checked against its
    // library; they may change in any release, so with another Qt running,
    // Qt's own choice stands.
    if (QLibraryInfo::version() == QVersionNumber(6, 4, 2) && pluginFound())
        setenv(variable, key, 0); // a value the user set stays
#endif
}

} // namespace rt::detail
