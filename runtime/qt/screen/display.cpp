#include "screen/display.h"
#include "screen/platform.h"

#include <QGuiApplication>
#include <QScreen>
#include <QString>
#include <QThread>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>
#include <xcb/xcb.h>

// Xlib's name of the display Qt opened; Xlib's header stays out, its
// macros clash with Qt's names.
extern "C" char* XDisplayString(struct _XDisplay*);

namespace rt::detail {

namespace {

// Read by Qt's thread for the display too (Wayland's), where it warns.
std::atomic<void (*)()> onLost{nullptr};
const char* threadlessProgram = nullptr; // ends where threads cannot start

void endIfThreadsCannotStart(const QString& message)
{
    if (threadlessProgram && message.startsWith(QLatin1String("QThread::start: Thread creation error"))) {
        std::fprintf(stderr, "%s: не удалось запустить поток (не хватает памяти), программа завершена\n",
                     threadlessProgram);
        std::fflush(stderr);
        std::_Exit(1);
    }
}
QtMessageHandler qtHandler = nullptr;
std::atomic<bool> hushed{false};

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
    endIfThreadsCannotStart(message);
    if (onLost && qGuiApp && meansLostDisplay(type, message)) {
        // Neither returns: Qt's own quitting never comes.
        if (QThread::currentThread() == qGuiApp->thread())
            onLost.load()();
        // Qt's thread for the display (Wayland's): the forms belong to the
        // main thread, which ends the program at once from its event loop,
        // or at the next checkpoint of a running handler.
        lostElsewhere = true;
        QMetaObject::invokeMethod(qGuiApp, [] { onLost.load()(); }, Qt::QueuedConnection);
        std::this_thread::sleep_for(std::chrono::seconds(2));
        std::fputs("связь с дисплеем потеряна, программа завершена\n", stderr); // the main thread is stuck
        std::_Exit(1);
    }
    if (qtHandler)
        qtHandler(type, context, message);
}

// While the application opens its display.
namespace opening {

const char* program = "";
QtMessageHandler before = nullptr;
int realStderr = -1; // stderr itself, while what is written to it is held back
int held = -1;       // what was written meanwhile
bool failed = false; // Qt said it could not open a display
std::string platform = "xcb";
std::string display; // the one Qt could not open, as it said

// The text between the first two double quotes of a message, or "".
std::string quoted(const QString& message)
{
    const qsizetype from = message.indexOf(QLatin1Char('"'));
    const qsizetype to = from < 0 ? -1 : message.indexOf(QLatin1Char('"'), from + 1);
    return to < 0 ? std::string() : message.mid(from + 1, to - from - 1).toStdString();
}

[[noreturn]] void refuse()
{
    std::fflush(stderr);
    dup2(realStderr, STDERR_FILENO);
    std::string what;
    if (platform == "wayland" || platform.rfind("wayland-", 0) == 0) {
        const char* name = std::getenv("WAYLAND_DISPLAY");
        what = std::string("дисплей Wayland «") + (name && *name ? name : "wayland-0") + "»";
    } else if (!display.empty()) {
        what = "дисплей «" + display + "»";
    } else {
        what = std::string("дисплей: он не задан (переменная DISPLAY ") + (std::getenv("DISPLAY") ? "пуста" : "не задана")
               + ", Wayland нет)";
    }
    std::fprintf(stderr, "%s: не удалось открыть %s\n", program, what.c_str());
    std::fflush(stderr);
    std::_Exit(1);
}

// stderr back as it was, and what was held back written to it.
void release()
{
    std::fflush(stderr);
    if (realStderr >= 0) {
        dup2(realStderr, STDERR_FILENO);
        close(realStderr);
        char buffer[4096];
        off_t at = 0;
        for (ssize_t n; (n = pread(held, buffer, sizeof buffer, at)) > 0;) {
            at += n;
            for (ssize_t done = 0, w = 0; done < n; done += w)
                if ((w = write(STDERR_FILENO, buffer + done, size_t(n - done))) <= 0)
                    return;
        }
    }
    if (held >= 0)
        close(held);
    realStderr = held = -1;
}

void handler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    static const QLatin1String noDisplay("could not connect to display");
    if (message.startsWith(QLatin1String("QThread::start: Thread creation error"))) {
        std::fflush(stderr);
        dup2(realStderr, STDERR_FILENO);
        endIfThreadsCannotStart(message);
    }
    if (message.startsWith(noDisplay)) {
        failed = true;
        display = message.mid(noDisplay.size()).trimmed().toStdString();
    } else if (message.startsWith(QLatin1String("Could not load the Qt platform plugin"))) {
        failed = true;
        platform = quoted(message);
    } else if (message.startsWith(QLatin1String("Failed to create wl_display"))) {
        failed = true;
        platform = "wayland";
    }
    if (type == QtFatalMsg) {
        if (failed)
            refuse();
        release(); // Qt's own end: its words are said
    }
    if (before)
        before(type, context, message); // to stderr, held back
}

} // namespace opening

} // namespace

DisplayOpening::DisplayOpening(const char* programName)
{
    opening::program = programName;
    opening::failed = false;
    std::fflush(stderr);
    opening::held = memfd_create("held-back", MFD_CLOEXEC);
    opening::realStderr = opening::held < 0 ? -1 : fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
    if (opening::realStderr >= 0)
        dup2(opening::held, STDERR_FILENO);
    opening::before = qInstallMessageHandler(opening::handler);
}

DisplayOpening::~DisplayOpening()
{
    qInstallMessageHandler(opening::before);
    opening::release();
}

bool showsColoursEnough(const char* programName)
{
    constexpr int kFewestBitsPerPixel = 15;
    const QScreen* screen = qGuiApp ? qGuiApp->primaryScreen() : nullptr;
    if (!screen || screen->depth() >= kFewestBitsPerPixel)
        return true;
    const char* name = nullptr;
    if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
        name = x11->display() ? XDisplayString(x11->display()) : nullptr;
    std::fprintf(stderr, "%s: дисплей «%s» показывает слишком мало цветов (%d бит на точку, нужно не меньше %d)\n",
                 programName, name ? name : qPrintable(qGuiApp->platformName()), screen->depth(),
                 kFewestBitsPerPixel);
    return false;
}

bool displayLost()
{
    if (lostElsewhere)
        return true;
    xcb_connection_t* c = Platform::currentX11();
    return c && xcb_connection_has_error(c) != 0;
}

void watchForLostDisplay(void (*lost)())
{
    onLost = lost;
    static const bool installed = (qtHandler = qInstallMessageHandler(handler), true);
    (void)installed;
}

void hushDisplayWarnings() { hushed = true; }

void endWhereThreadsCannotStart(const char* programName) { threadlessProgram = programName; }

} // namespace rt::detail
