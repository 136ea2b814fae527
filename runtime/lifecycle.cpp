/*
 * Keeps two records of forms: a plain list of registered ones, and a map that owns one default
 * instance per type. A default instance is made on first request and leaves the map when the user
 * closes it or the program ends. Deletion normally waits for the event loop, while unloadAll
 * destroys at once.
 */
#include "lifecycle.h"

#include "desktop.h"
#include "form.h"
#include "formwindow.h"

#include <QCoreApplication>
#include <QObject>
#include <algorithm>
#include <map>
#include <vector>

namespace rt {

namespace {

std::vector<Form*>& liveForms()
{
    static std::vector<Form*> forms;
    return forms;
}

std::map<std::type_index, std::unique_ptr<Form>>& instances()
{
    static std::map<std::type_index, std::unique_ptr<Form>> map;
    return map;
}

bool ended = false;

// Destroys a form once control is back in the event loop that was running
// when it was unloaded, never under the feet of the code that closed it.
class Reaper : public QObject {
public:
    explicit Reaper(std::unique_ptr<Form> f) : form_(std::move(f)) {}

private:
    std::unique_ptr<Form> form_;
};

void bury(std::unique_ptr<Form> f)
{
    f->window().hide();
    // Without an application no deferred delete would run, so f is destroyed on return instead.
    if (QCoreApplication::instance())
        (new Reaper(std::move(f)))->deleteLater();
}

} // namespace

namespace detail {

void registerForm(Form* f) { liveForms().push_back(f); }

void unregisterForm(Form* f)
{
    auto& v = liveForms();
    v.erase(std::remove(v.begin(), v.end(), f), v.end());
}

Form& defaultInstance(std::type_index type, std::unique_ptr<Form> (*make)())
{
    auto& map = instances();
    auto it = map.find(type);
    if (it == map.end())
        it = map.emplace(type, make()).first;
    return *it->second;
}

bool hasDefaultInstance(std::type_index type) { return instances().count(type) != 0; }

void formClosedByUser(Form* f)
{
    for (auto it = instances().begin(); it != instances().end(); ++it) {
        if (it->second.get() == f) {
            // Out of the map before burial, so the next request for this type makes a new form.
            std::unique_ptr<Form> gone = std::move(it->second);
            instances().erase(it);
            bury(std::move(gone));
            break;
        }
    }
    f->Hide();
    // f itself does not count: with two forms visible, closing one leaves the program running,
    // closing the second ends it.
    bool anyVisible = std::any_of(liveForms().begin(), liveForms().end(),
                                  [f](Form* g) { return g != f && g->isVisible(); });
    if (!anyVisible)
        endProgram();
}

void unloadAll()
{
    // Emptied first, so a form's destructor that looks up instances finds no half-destroyed map.
    auto all = std::move(instances());
    instances().clear();
    for (auto& [type, f] : all)
        if (f) {
            f->window().closingByProgram = true;
            f->window().hide();
        }
    all.clear(); // the widgets go now
}

} // namespace detail

void endProgram()
{
    // exit() has no effect before the event loop starts; run() reads this flag to skip exec()
    // then.
    ended = true;
    auto all = std::move(instances());
    instances().clear();
    for (auto& [type, f] : all) {
        f->window().closingByProgram = true;
        bury(std::move(f));
    }
    // Reaches registered forms that the map never owned; they are hidden, not destroyed.
    for (Form* f : liveForms()) {
        f->window().closingByProgram = true;
        f->window().hide();
    }
    if (QCoreApplication::instance())
        QCoreApplication::exit(0);
}

bool programEnded() { return ended; }

namespace detail {
void resetEnded() { ended = false; }
}

} // namespace rt
