#include "rt/program.h"

#include "lesson/listing.h"

#include "commandline.h"
#include "rt/desktop.h"
#include "duringrun.h"
#include "dispatch.h"
#include "errorreport.h"
#include "fontwarmup.h"
#include "loadedforms.h"
#include "identity.h"
#include "screen/display.h"
#include "screen/platform.h"
#include "screen/waylandbuffers.h"
#include "scalefactor.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QSocketNotifier>
#include <QTranslator>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <new>
#include <unistd.h>
#include <utility>
#include <vector>

namespace rt {

namespace {

class Reaper;

// Unloaded forms waiting to be destroyed. Never destroyed itself, like the
// loaded forms' list.
std::vector<Reaper*>& buried()
{
    static auto* b = new std::vector<Reaper*>;
    return *b;
}

const char* programName = "";
bool inMainLoop = false; // run() is in the application's event loop

// Destroys a form once control is back in the event loop that was running
// when it was unloaded, never under the feet of the code that closed it.
class Reaper : public QObject {
public:
    explicit Reaper(std::unique_ptr<LoadedForm> f) : form_(std::move(f)) { buried().push_back(this); }
    ~Reaper() override
    {
        auto& b = buried();
        b.erase(std::remove(b.begin(), b.end(), this), b.end());
    }

private:
    std::unique_ptr<LoadedForm> form_;
};

} // namespace

// The display is gone: nothing can be shown any more, and nothing the
// user did can still arrive. The forms are unloaded as at every end, and
// the process exits at once with status 1; the application is not taken
// down, as nothing it would tell its display can arrive.
[[noreturn]] void detail::loseDisplay()
{
    static bool losing = false;
    if (!losing) {
        losing = true;
        detail::hushDisplayWarnings();
        std::fprintf(stderr, "%s: связь с дисплеем потеряна, программа завершена\n", programName);
        detail::markEnded(1);
        detail::unloadAll();
    }
    std::fflush(nullptr);
    std::_Exit(1);
}

namespace {

// SIGTERM and SIGINT end the program as End does, from the event loop, or
// at the next checkpoint of a handler that holds it. A second one finds
// the default action back and ends the process at once.
int stopPipe[2] = {-1, -1};

void onStopSignal(int signal)
{
    detail::noteStopSignal(signal);
    const char byte = char(signal);
    [[maybe_unused]] const ssize_t n = write(stopPipe[1], &byte, 1);
}

void catchStopSignals(QCoreApplication& app)
{
    if (pipe2(stopPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto* notifier = new QSocketNotifier(stopPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
        char byte = 0;
        while (read(stopPipe[0], &byte, 1) == 1) {
        }
        if (const int s = detail::pendingStopSignal())
            endProgram(128 + s);
    });
    struct sigaction action = {};
    action.sa_handler = onStopSignal;
    action.sa_flags = SA_RESETHAND | SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

// Memory that runs out in an event (in a dialog, a repaint) is error 7 as
// in a handler: reported by the handler that waits for the dialog, else on
// its own, and the program goes on.
class Application : public QApplication {
public:
    Application(int& argc, char** argv) : QApplication(argc, argv), platform_(*this) {}

    bool notify(QObject* receiver, QEvent* event) override
    {
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::bad_alloc&) {
            if (detail::inHandler())
                detail::noteOutOfMemory();
            else
                QMetaObject::invokeMethod(this, [] { detail::reportOutOfMemory(); }, Qt::QueuedConnection);
            return false;
        }
    }

private:
    // Made right after the application and gone before it: the links to
    // the display, and their threads.
    Platform platform_;
};

} // namespace

namespace detail {

std::unique_ptr<QApplication> makeApplication(int& argc, char** argv)
{
    chooseShmOnlyWaylandBuffers();
    return std::make_unique<Application>(argc, argv);
}

void buryForm(std::unique_ptr<LoadedForm> f)
{
    f->closeForEnd();
    if (QCoreApplication::instance())
        (new Reaper(std::move(f)))->deleteLater();
}

void destroyBuriedForms()
{
    while (!buried().empty())
        delete buried().back();
}

} // namespace detail

void endProgram(int status)
{
    detail::markEnded(status);
    detail::buryAllForms();
    Listing::closeForEnd();
    detail::cancelDialogs();
    if (inMainLoop)
        QCoreApplication::exit(exitStatus());
}


void prepareApplication(QApplication& app, const char* name)
{
    app.setApplicationName(QString::fromUtf8(name));
    app.setQuitOnLastWindowClosed(false); // the run time decides when the program ends
    // Every text the user sees is Russian, the dialogs' own buttons included.
    auto* qt = new QTranslator(&app);
    if (qt->load(QLocale(QLocale::Russian), "qtbase", "_", QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(qt);
}

int run(int argc, char** argv, const char* name, const ProgramInfo* info, void (*showStartup)())
{
    if (info)
        if (const auto status = answerCommandLine(argc, argv, *info))
            return *status; // --help, --version or a refused option: no window, no display
    // One name for the program everywhere it names itself (its files, its
    // window class, its messages): the name it is installed under.
    programName = info ? info->executable : name;
    refuseDegenerateScaleFactor(programName); // before Qt reads it
    detail::endWhereThreadsCannotStart(programName);
    FontWarmUp fonts;
    const std::unique_ptr<QApplication> app = [&] {
        const detail::DisplayOpening opening(programName);
        return detail::makeApplication(argc, argv);
    }();
    fonts.finish();
    if (!detail::showsColoursEnough(programName))
        return 1;
    prepareApplication(*app, programName);
    if (info)
        presentProgram(*info); // its menu entry and its icon
    detail::watchForLostDisplay(detail::loseDisplay);
    catchStopSignals(*app);
    dispatch(showStartup);
    if (!programEnded()) {
        inMainLoop = true;
        app->exec();
        inMainLoop = false;
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    detail::unloadAll(); // every window goes before the application does
    delete Listing::open();
    return exitStatus();
}

} // namespace rt
