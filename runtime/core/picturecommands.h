#pragma once
// The picture commands every drawing surface has, as one table: the menu
// and the keys are built from it, and so are what --help and the manual
// pages say of them. Pure C++.
#include <vector>

namespace rt {

enum class PictureCommand { Save, Copy, Print, Grid, Readout };

struct PictureCommandInfo {
    PictureCommand command;
    const char* text;     // as the menu and screen readers give it
    const char* shortcut; // in QKeySequence's portable notation
    bool checkable;       // an on-off setting rather than an action
    // What it does, for --help and the manual: in English, after the menu
    // text and its translation; in Russian, after the menu text.
    const char* english;
    const char* russian;
};

// In the menu's order.
const std::vector<PictureCommandInfo>& pictureCommands();

} // namespace rt
