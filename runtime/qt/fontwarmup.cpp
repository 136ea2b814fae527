#include "fontwarmup.h"

#include <fontconfig/fontconfig.h>
#include <system_error>

namespace rt {

namespace {

// The query Qt makes when it lists the fonts.
void readFontConfiguration()
{
    FcInit();
    if (FcPattern* all = FcPatternCreate()) {
        if (FcObjectSet* fields = FcObjectSetBuild(FC_FAMILY, FC_STYLE, FC_FILE, nullptr)) {
            if (FcFontSet* fonts = FcFontList(nullptr, all, fields))
                FcFontSetDestroy(fonts);
            FcObjectSetDestroy(fields);
        }
        FcPatternDestroy(all);
    }
}

} // namespace

FontWarmUp::FontWarmUp()
{
    try {
        thread_ = std::thread(readFontConfiguration);
    } catch (const std::system_error&) {
        // No thread to spare: the first caption reads the configuration itself.
    }
}

void FontWarmUp::finish()
{
    if (thread_.joinable())
        thread_.join();
}

} // namespace rt
