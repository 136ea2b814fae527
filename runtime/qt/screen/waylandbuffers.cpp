#include "screen/waylandbuffers.h"

#include <QLibraryInfo>
#include <QObject>
#include <QStringList>
#include <QVersionNumber>
#include <QtPlugin>
#include <QtWaylandClient/qtwaylandclientversion.h>
#include <cstdlib>

// Qt's Wayland platform finds its client buffer integrations through these
// two classes of libQt6WaylandClient. They are private to Qt, and Debian
// installs no header of them, so they are declared here as Qt 6.4 defines
// them: the virtual functions in the library's order (its vtables show
// it), every one of them overridden below.
QT_BEGIN_NAMESPACE
class QPlatformOpenGLContext;
class QSurfaceFormat;
class QWindow;

namespace QtWaylandClient {

class QWaylandDisplay;
class QWaylandWindow;

class QWaylandClientBufferIntegration {
public:
    enum NativeResource { EglDisplay, EglConfig, EglContext };

    QWaylandClientBufferIntegration();
    virtual ~QWaylandClientBufferIntegration();
    virtual void initialize(QWaylandDisplay* display) = 0;
    virtual bool isValid() const = 0;
    virtual bool supportsThreadedOpenGL() const = 0;
    virtual bool supportsWindowDecoration() const = 0;
    virtual QWaylandWindow* createEglWindow(QWindow* window) = 0;
    virtual QPlatformOpenGLContext* createPlatformOpenGLContext(const QSurfaceFormat& format,
                                                                QPlatformOpenGLContext* share) const = 0;
    virtual void* nativeResource(NativeResource resource) = 0;
    virtual void* nativeResourceForContext(NativeResource resource, QPlatformOpenGLContext* context) = 0;
};

// The factory takes a plugin whose meta-object descends from this one's.
class QWaylandClientBufferIntegrationPlugin : public QObject {
public:
    static const QMetaObject staticMetaObject;
    const QMetaObject* metaObject() const override;
    void* qt_metacast(const char* name) override;
    int qt_metacall(QMetaObject::Call call, int id, void** arguments) override;

    explicit QWaylandClientBufferIntegrationPlugin(QObject* parent = nullptr);
    ~QWaylandClientBufferIntegrationPlugin() override;
    virtual QWaylandClientBufferIntegration* create(const QString& key, const QStringList& parameters) = 0;
};

} // namespace QtWaylandClient
QT_END_NAMESPACE

namespace rt {

namespace {

constexpr char variable[] = "QT_WAYLAND_CLIENT_BUFFER_INTEGRATION";
constexpr char key[] = "drawing-shm-only"; // the plugin's only key (waylandbuffers.json)

// The declarations above are Qt 6.4.2's, checked against its library:
// private classes may change in any release, so with another Qt, built
// against or running, Qt's own choice stands.
const QVersionNumber declaredFor(6, 4, 2);
constexpr bool declaredForThisQt = QTWAYLANDCLIENT_VERSION == QT_VERSION_CHECK(6, 4, 2);

// Valid, with decorations, and without any OpenGL: a raster window is a
// shm window of Qt's own whatever the integration, and an OpenGL window or
// context asked for anyway is refused (null), as on a system without EGL.
class ShmOnlyBuffers final : public QtWaylandClient::QWaylandClientBufferIntegration {
public:
    void initialize(QtWaylandClient::QWaylandDisplay*) override {}
    bool isValid() const override { return true; }
    bool supportsThreadedOpenGL() const override { return false; }
    bool supportsWindowDecoration() const override { return true; }
    QtWaylandClient::QWaylandWindow* createEglWindow(QWindow*) override { return nullptr; }
    QPlatformOpenGLContext* createPlatformOpenGLContext(const QSurfaceFormat&, QPlatformOpenGLContext*) const override
    {
        return nullptr;
    }
    void* nativeResource(NativeResource) override { return nullptr; }
    void* nativeResourceForContext(NativeResource, QPlatformOpenGLContext*) override { return nullptr; }
};

} // namespace

// Made by Qt's factory, through Q_IMPORT_PLUGIN where the application is made.
class ShmOnlyBuffersPlugin : public QtWaylandClient::QWaylandClientBufferIntegrationPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.qt-project.Qt.WaylandClient.QWaylandClientBufferIntegrationFactoryInterface.5.3" FILE
                      "waylandbuffers.json")
public:
    QtWaylandClient::QWaylandClientBufferIntegration* create(const QString&, const QStringList&) override
    {
        return new ShmOnlyBuffers;
    }
};

namespace detail {

void chooseShmOnlyWaylandBuffers()
{
    if (declaredForThisQt && QLibraryInfo::version() == declaredFor)
        setenv(variable, key, 0); // a value the user set stays
}

} // namespace detail

} // namespace rt

#include "waylandbuffers.moc"
