// The run time's client buffer integration for Qt's Wayland platform: a
// plugin that Qt loads only on Wayland, and only when the application
// names its key (waylandbuffers.cpp), so that neither it nor Qt's Wayland
// client library is loaded on X11. Built only against the Qt whose private
// classes it declares (see CMakeLists.txt).
#include <QObject>
#include <QStringList>
#include <QtPlugin>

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

// Made by Qt's factory when the application names its key (waylandbuffers.cpp).
class ShmOnlyBuffersPlugin : public QtWaylandClient::QWaylandClientBufferIntegrationPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.qt-project.Qt.WaylandClient.QWaylandClientBufferIntegrationFactoryInterface.5.3" FILE
                      "shmbuffersplugin.json")
public:
    QtWaylandClient::QWaylandClientBufferIntegration* create(const QString&, const QStringList&) override
    {
        return new ShmOnlyBuffers;
    }
};

} // namespace rt

#include "shmbuffersplugin.moc"
