#include "display.h"

#include <QGuiApplication>
#include <QString>
#include <QThread>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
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

// Set where Qt found the display gone on a thread of its own.
std::atomic<bool> lostElsewhere{false};

void handler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (hushed)
        return;
    if (onLost && qGuiApp && meansLostDisplay(type, message)) {
        // Neither returns: Qt's own quitting never comes.
        if (QThread::currentThread() == qGuiApp->thread())
            onLost();
        // Qt's thread for the display (Wayland's): the forms belong to the
        // main thread, which ends the program at once from its event loop,
        // or at the next checkpoint of a running handler.
        lostElsewhere = true;
        QMetaObject::invokeMethod(qGuiApp, [] { onLost(); }, Qt::QueuedConnection);
        std::this_thread::sleep_for(std::chrono::seconds(2));
        std::fputs("связь с дисплеем потеряна, программа завершена\n", stderr); // the main thread is stuck
        std::_Exit(1);
    }
    if (qtHandler)
        qtHandler(type, context, message);
}

} // namespace

bool displayLost()
{
    if (lostElsewhere)
        return true;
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
