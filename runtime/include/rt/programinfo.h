#pragma once
// Who a program is: its id, the name it is installed under, and what it
// says to --version and --help. The build makes each program's own from its
// about file (tools/aboutgen) and compiles it into the program.

namespace rt {

struct ProgramInfo {
    const char* id;         // reverse-domain: its desktop entry, its icon, its Wayland app id
    const char* executable; // the name it is installed under
    const char* version;    // what --version shows
    const char* helpEnglish;
    const char* helpRussian;
};

// The running program's, in the source the build made for it.
extern const ProgramInfo thisProgram;

} // namespace rt
