#pragma once

#include "console/service/console.h"
#include "console/values/random.h"

namespace trainer {

// The program's outer loop; returns when the leave entry is chosen. The forced ends of the
// console throw through it.
void runMainMenu(console::Console& console, console::RandomSource& random);

// Runs the menu until one of the ends, shows what is left to show and gives the exit status:
// a failure that nothing handled is reported first.
int runProgram(console::Console& console, console::RandomSource& random);

}  // namespace trainer
