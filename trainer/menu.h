#pragma once

#include "console/console.h"
#include "console/values/random.h"

namespace trainer {

// The program's outer loop; leaves only through the ends of the console.
[[noreturn]] void runMainMenu(console::Console& console, console::RandomSource& random);

// Runs the menu until one of the ends, shows what is left to show and gives the exit status:
// a failure that nothing handled is reported first.
int runProgram(console::Console& console, console::RandomSource& random);

}  // namespace trainer
