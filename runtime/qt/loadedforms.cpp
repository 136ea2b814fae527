#include "loadedforms.h"

#include "rt/ending.h"
#include "rt/program.h"

#include <algorithm>

namespace rt {

namespace detail {

LoadedForms& loadedForms()
{
    static LoadedForms* l = new LoadedForms;
    return *l;
}

void buryAllForms()
{
    auto all = std::move(loadedForms().instances);
    loadedForms().instances.clear();
    while (!all.empty()) {
        buryForm(std::move(all.back().second)); // newest first
        all.pop_back();
    }
    for (LoadedForm* f : loadedForms().forms)
        f->closeForEnd();
}

LoadedForm& defaultInstance(std::type_index type, std::unique_ptr<LoadedForm> (*make)())
{
    auto& instances = loadedForms().instances;
    for (auto& [t, f] : instances)
        if (t == type)
            return *f;
    std::unique_ptr<LoadedForm> made = make();
    instances.emplace_back(type, std::move(made));
    return *instances.back().second;
}

bool hasDefaultInstance(std::type_index type)
{
    const auto& instances = loadedForms().instances;
    return std::any_of(instances.begin(), instances.end(), [type](const auto& i) { return i.first == type; });
}

void unloadAll()
{
    auto all = std::move(loadedForms().instances);
    loadedForms().instances.clear();
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        it->second->closeForEnd();
    while (!all.empty())
        all.pop_back(); // newest first
    destroyBuriedForms(); // unloaded before, not yet destroyed
}

} // namespace detail

LoadedForm::LoadedForm() { detail::loadedForms().forms.push_back(this); }

LoadedForm::~LoadedForm()
{
    auto& v = detail::loadedForms().forms;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

void LoadedForm::closedByUser()
{
    if (detail::inHandler()) {
        // A close request during a run, taken in at a drawing call: the
        // program ends there, as End would end it.
        detail::markEnded(0);
        return;
    }
    Hide();
    const auto& forms = detail::loadedForms().forms;
    const bool anyVisible =
        std::any_of(forms.begin(), forms.end(), [this](LoadedForm* g) { return g != this && g->isVisible(); });
    auto& instances = detail::loadedForms().instances;
    for (auto it = instances.begin(); it != instances.end(); ++it) {
        if (it->second.get() == this) {
            std::unique_ptr<LoadedForm> gone = std::move(it->second);
            instances.erase(it);
            detail::buryForm(std::move(gone));
            break;
        }
    }
    if (!anyVisible)
        endProgram();
}

} // namespace rt
