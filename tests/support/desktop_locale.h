#pragma once
// The locale that conversions of typed text read by, set for one scope:
// the one before is back when the scope ends, whatever the test did.
#include <rt/value.h>

#include <string_view>

namespace rt::testing {

class ScopedDesktopLocale {
public:
    explicit ScopedDesktopLocale(std::string_view name) : saved_(desktopLocale()) { set(name); }
    ~ScopedDesktopLocale() { setDesktopLocale(saved_); }
    ScopedDesktopLocale(const ScopedDesktopLocale&) = delete;
    ScopedDesktopLocale& operator=(const ScopedDesktopLocale&) = delete;

    // A locale by its name, such as "C" or "ru_RU.UTF-8".
    void set(std::string_view name) { setDesktopLocale(NumberLocale::named(name)); }

private:
    NumberLocale saved_;
};

} // namespace rt::testing
