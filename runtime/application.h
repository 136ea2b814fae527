#pragma once
// Setting up the Qt application the way every program wants it: Russian
// dialogs, the program's name, no quitting behind the run time's back.
// Internal to the run time and its tests.
class QApplication;

namespace rt {
void prepareApplication(QApplication& app, const char* programName);
}
