#pragma once

#include <QString>

namespace quil {

// The program's name and version as the About box and "--version" show them
// ("Quillon Version 1.1 build 62"); the numbers are the project's version in CMake.
QString ProgramVersionText();

} // namespace quil
