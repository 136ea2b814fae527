#include "display.h"

#include <QGuiApplication>
#include <QString>
#include <QThread>
#include <xcb/xcb.h>

namespace rt::detail {

namespace {

// Qt's connection to the X server of the running application, or null.
xcb_connection_t* x11Connection()
{
    static const QGuiApplication* app = nullptr;
    static xcb_connection_t* connection = nullptr;
    if (qGuiApp != app) {
        app = qGuiApp;
        connection = nullptr;
        if (auto* x11 = app ? app->nativeInterface<QNativeInterface::QX11Application>() : nullptr)
            connection = x11->connection();
    }
    return connection;
}

void (*onLost)() = nullptr;
QtMessageHandler qtHandler = nullptr;
bool hushed = false;

bool meansLostDisplay(QtMsgType type, const QString& message)
{
    if (type != QtWarningMsg && type != QtCriticalMsg && type != QtFatalMsg)
        return false;
    // Wayland says so only in words; X11 also in the connection's state.
    return displayLost() || message.startsWith(QLatin1String("The Wayland connection broke"));
}

void handler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (hushed)
        return;
    const bool mainThread = qGuiApp && QThread::currentThread() == qGuiApp->thread();
    if (onLost && mainThread && meansLostDisplay(type, message))
        onLost(); // does not return: Qt's own quitting never comes
    if (qtHandler)
        qtHandler(type, context, message);
}

} // namespace

bool displayLost()
{
    xcb_connection_t* c = x11Connection();
    return c && xcb_connection_has_error(c) != 0;
}

void watchForLostDisplay(void (*lost)())
{
    onLost = lost;
    static const bool installed = (qtHandler = qInstallMessageHandler(handler), true);
    (void)installed;
}

void hushDisplayWarnings() { hushed = true; }

} // namespace rt::detail
