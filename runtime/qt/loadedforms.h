#pragma once
// The forms a program has loaded and its default instances, and what
// closing a form and ending the program do to them: the same on every
// front end. Each front end brings how an unloaded form is destroyed once
// control is back in its event loop (buryForm, destroyBuriedForms).
// No toolkit in it; internal to the run time.
#include "rt/form.h"

#include <memory>
#include <typeindex>
#include <utility>
#include <vector>

namespace rt::detail {

struct LoadedForms {
    std::vector<LoadedForm*> forms; // every form alive, oldest first
    std::vector<std::pair<std::type_index, std::unique_ptr<LoadedForm>>> instances; // oldest first
};

// Never destroyed: no destructor that runs at exit may reach a form.
LoadedForms& loadedForms();

// Unloads every default instance, newest first, and closes every form
// still alive: what every end of the program does first.
void buryAllForms();

// The front end's: closes an unloaded form and destroys it later, never
// under the feet of the code that closed it.
void buryForm(std::unique_ptr<LoadedForm> form);
// The front end's: destroys at once what buryForm still holds.
void destroyBuriedForms();

} // namespace rt::detail
