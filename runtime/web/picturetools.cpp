// What the page's picture tools ask of the core, on the page's own thread:
// the commands' table, the grid's lines and numbers and the readout's text,
// measured as the desktop measures them (core/ruler, qt/usermap.h). Each
// answer is text, one item a line, fields parted by tabs.
#include "picturecommands.h"
#include "ruler.h"
#include "usermap.h"

#include <emscripten/emscripten.h>

#include <cmath>
#include <string>

namespace {

std::string answer; // the page reads it before it asks again

rt::UserMap mapOf(double left, double top, double width, double height, int twips, int w, int h)
{
    return rt::UserMap::of({left, top, width, height, twips != 0}, 1, w, h);
}

// One axis's lines: "pixel\tvalue\tlabel", in increasing value.
void axis(char kind, double from, double to, int pixels, double (rt::UserMap::*toPixel)(double) const,
          const rt::UserMap& map)
{
    const double step = rt::gridStep(to - from);
    if (!(step > 0))
        return;
    const double labels = std::pow(10.0, std::floor(std::log10(step) + 1e-12));
    for (double v : rt::gridValues(from, to, step)) {
        const double at = std::floor((map.*toPixel)(v));
        if (at >= 0 && at < pixels)
            answer += std::string(1, kind) + '\t' + std::to_string(int(at)) + '\t' + (v == 0 ? "1" : "0") + '\t'
                      + rt::axisNumber(v, labels) + '\n';
    }
}

} // namespace

extern "C" {

// "command\ttext\tshortcut\tcheckable" for each command, in the menu's
// order; command is PictureCommand's value.
EMSCRIPTEN_KEEPALIVE const char* rt_web_picture_commands()
{
    answer.clear();
    for (const rt::PictureCommandInfo& c : rt::pictureCommands())
        answer += std::to_string(int(c.command)) + '\t' + c.text + '\t' + c.shortcut + '\t' + (c.checkable ? "1" : "0") + '\n';
    return answer.c_str();
}

// The grid of a w × h picture in this user scale: "x\tpixel\taxis\tlabel"
// for a column, "y\t…" for a row; axis is 1 for the line of value 0.
EMSCRIPTEN_KEEPALIVE const char* rt_web_grid(double left, double top, double width, double height, int twips, int w,
                                             int h)
{
    answer.clear();
    const rt::UserMap map = mapOf(left, top, width, height, twips, w, h);
    axis('x', map.userX(0), map.userX(w), w, &rt::UserMap::x, map);
    axis('y', map.userY(0), map.userY(h), h, &rt::UserMap::y, map);
    return answer.c_str();
}

// «x = …; y = …» for the pointer in pixel (px, py).
EMSCRIPTEN_KEEPALIVE const char* rt_web_readout(double left, double top, double width, double height, int twips,
                                                int w, int h, int px, int py)
{
    const rt::UserMap map = mapOf(left, top, width, height, twips, w, h);
    answer = rt::readoutText(map.userX(px + 0.5), map.userY(py + 0.5), map.userX(w) - map.userX(0),
                             map.userY(h) - map.userY(0));
    return answer.c_str();
}

} // extern "C"
