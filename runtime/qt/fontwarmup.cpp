#include "fontwarmup.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <atomic>
#include <fontconfig/fontconfig.h>
#include <system_error>

namespace rt {

namespace {

// The warm-up under way, for the application's constructor to wake.
std::atomic<FontWarmUp*> current{nullptr};

} // namespace

FontWarmUp::FontWarmUp()
{
    try {
        thread_ = std::thread([this] { work(); });
    } catch (const std::system_error&) {
        return; // no thread to spare: the first caption reads the fonts itself
    }
    current = this;
    // Called by every application's constructor once its platform is there,
    // before the rest of what it sets up (input, themes, accessibility).
    static const bool once = (qAddPreRoutine(&FontWarmUp::platformReady), true);
    (void)once;
}

void FontWarmUp::platformReady()
{
    FontWarmUp* self = current.load();
    if (!self)
        return;
    {
        const std::lock_guard lock(self->m_);
        if (self->next_ == Next::wait)
            self->next_ = Next::qtFonts;
    }
    self->wake_.notify_one();
}

void FontWarmUp::finish()
{
    FontWarmUp* self = this;
    current.compare_exchange_strong(self, nullptr);
    {
        const std::lock_guard lock(m_);
        if (next_ == Next::wait)
            next_ = Next::stop;
    }
    wake_.notify_one();
    if (thread_.joinable())
        thread_.join();
}

void FontWarmUp::work()
{
    // The configuration files and the caches of every font folder: the
    // larger part of the first look-up, and all fontconfig's own.
    FcInit();
    if (FcPattern* all = FcPatternCreate()) {
        if (FcObjectSet* fields = FcObjectSetBuild(FC_FAMILY, FC_STYLE, FC_FILE, nullptr)) {
            if (FcFontSet* fonts = FcFontList(nullptr, all, fields))
                FcFontSetDestroy(fonts);
            FcObjectSetDestroy(fields);
        }
        FcPatternDestroy(all);
    }
    std::unique_lock lock(m_);
    wake_.wait(lock, [this] { return next_ != Next::wait; });
    if (next_ == Next::stop)
        return;
    lock.unlock();
    // Qt's list of the fonts, shared by all threads. The font engines are
    // each thread's own: the captions still make theirs.
    QFontDatabase::families();
}

} // namespace rt
