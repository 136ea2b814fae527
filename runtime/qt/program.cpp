#include "program.h"

#include "commandline.h"
#include "desktop.h"
#include "identity.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <algorithm>
#include <chrono>
#include <map>
#include <new>
#include <vector>

namespace rt {

namespace {

std::vector<LoadedForm*>& liveForms()
{
    static std::vector<LoadedForm*> forms;
    return forms;
}

std::map<std::type_index, std::unique_ptr<LoadedForm>>& instances()
{
    static std::map<std::type_index, std::unique_ptr<LoadedForm>> map;
    return map;
}

bool ended = false;

// Thrown by End() to leave the running handler; dispatch catches it.
struct EndRequest {};

// Destroys a form once control is back in the event loop that was running
// when it was unloaded, never under the feet of the code that closed it.
class Reaper : public QObject {
public:
    explicit Reaper(std::unique_ptr<LoadedForm> f) : form_(std::move(f)) {}

private:
    std::unique_ptr<LoadedForm> form_;
};

void bury(std::unique_ptr<LoadedForm> f)
{
    f->closeForEnd();
    if (QCoreApplication::instance())
        (new Reaper(std::move(f)))->deleteLater();
}

// Clicks and key presses that the user made while a long handler held the
// program are dropped once it returns, so that none of them starts the same
// work again. Window requests (closing included) still go through.
class InputDiscarder : public QObject {
public:
    bool active = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (active) {
            switch (event->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::KeyPress:
            case QEvent::KeyRelease:
            case QEvent::Wheel:
            case QEvent::TouchBegin:
            case QEvent::TouchUpdate:
            case QEvent::TouchEnd:
            case QEvent::ShortcutOverride:
                return true;
            default:
                break;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

void dropInputMadeMeanwhile()
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    static InputDiscarder* discarder = [] {
        auto* d = new InputDiscarder;
        d->setParent(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(d);
        return d;
    }();
    discarder->active = true;
    QGuiApplication::sync(); // takes in everything the window system holds for us
    discarder->active = false;
}

} // namespace

LoadedForm::LoadedForm() { liveForms().push_back(this); }

LoadedForm::~LoadedForm()
{
    auto& v = liveForms();
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

void LoadedForm::closedByUser()
{
    Hide();
    const bool anyVisible = std::any_of(liveForms().begin(), liveForms().end(),
                                        [this](LoadedForm* g) { return g != this && g->isVisible(); });
    for (auto it = instances().begin(); it != instances().end(); ++it) {
        if (it->second.get() == this) {
            std::unique_ptr<LoadedForm> gone = std::move(it->second);
            instances().erase(it);
            bury(std::move(gone));
            break;
        }
    }
    if (!anyVisible)
        endProgram();
}

namespace detail {

LoadedForm& defaultInstance(std::type_index type, std::unique_ptr<LoadedForm> (*make)())
{
    auto& map = instances();
    auto it = map.find(type);
    if (it == map.end())
        it = map.emplace(type, make()).first;
    return *it->second;
}

bool hasDefaultInstance(std::type_index type) { return instances().count(type) != 0; }

void unloadAll()
{
    auto all = std::move(instances());
    instances().clear();
    for (auto& [type, f] : all)
        if (f)
            f->closeForEnd();
    all.clear(); // the widgets go now
}

void resetEnded() { ended = false; }

} // namespace detail

void endProgram()
{
    ended = true;
    auto all = std::move(instances());
    instances().clear();
    for (auto& [type, f] : all)
        bury(std::move(f));
    for (LoadedForm* f : liveForms())
        f->closeForEnd();
    if (QCoreApplication::instance())
        QCoreApplication::exit(0);
}

bool programEnded() { return ended; }

void End() { throw EndRequest{}; }

void dispatch(const std::function<void()>& handler)
{
    static int depth = 0;
    struct Depth {
        Depth() { ++depth; }
        ~Depth() { --depth; }
    };
    const auto start = std::chrono::steady_clock::now();
    const auto dialogsBefore = timeInDialogs();
    {
        Depth d;
        try {
            handler();
        } catch (const RuntimeError& e) {
            desktop().reportError(e); // the handler stops here; the program goes on
        } catch (const std::bad_alloc&) {
            desktop().reportError(RuntimeError(ErrorCode::OutOfMemory, ""));
        } catch (const EndRequest&) {
            endProgram();
            return;
        }
    }
    // How long the handler held the program, its dialogs not counted.
    const auto held = std::chrono::steady_clock::now() - start - (timeInDialogs() - dialogsBefore);
    if (depth == 0 && !programEnded() && held > std::chrono::milliseconds(150))
        dropInputMadeMeanwhile();
}

void prepareApplication(QApplication& app, const char* programName)
{
    app.setApplicationName(QString::fromUtf8(programName));
    app.setQuitOnLastWindowClosed(false); // the run time decides when the program ends
    // Every text the user sees is Russian, the dialogs' own buttons included.
    auto* qt = new QTranslator(&app);
    if (qt->load(QLocale(QLocale::Russian), "qtbase", "_", QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(qt);
}

int run(int argc, char** argv, const char* programName, const ProgramInfo* info, void (*showStartup)())
{
    if (info)
        if (const auto status = answerCommandLine(argc, argv, *info))
            return *status; // --help, --version or a refused option: no window, no display
    QApplication app(argc, argv);
    prepareApplication(app, programName);
    if (info)
        presentProgram(*info); // its menu entry and its icon
    dispatch(showStartup);
    int rc = programEnded() ? 0 : app.exec();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    detail::unloadAll(); // every window goes before the application does
    return rc;
}

} // namespace rt
