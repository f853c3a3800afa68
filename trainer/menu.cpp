#include "trainer/menu.h"

#include <array>
#include <string_view>

#include "console/values/number_scan.h"
#include "trainer/drills.h"
#include "trainer/menu_rows.h"

namespace trainer {

namespace {

// The selection typed, as a Single; 0 when it names no entry.
float selectionOf(std::string_view typed) {
  float selection = 0;
  const std::string text = lowered(typed);
  if (text == "c") selection = 1;
  if (text == "r") selection = 2;
  if (text == "w") selection = 4;
  if (text == "t") selection = 3;
  try {
    const double number = console::scanLeadingNumber(typed);
    if (number != 0) selection = console::toSingle(number);
  } catch (const console::RunFailure&) {
    // A number beyond the double or Single range, or a broken suffix: no entry.
    return 0;
  }
  return selection;
}

}  // namespace

void runMainMenu(console::Console& console, console::RandomSource& random) {
  for (;;) {
    console.clearScreen();
    for (std::string_view row : kMenuRows) {
      writeLine(console, row);
    }
    const float selection =
        selectionOf(console.inputText("What would you like to do today Master "));
    if (selection != 1 && selection != 2 && selection != 3 && selection != 4) continue;
    console.clearScreen();
    if (selection == 3) {
      runToleranceDrill(console, random);
    } else if (selection == 4) {
      console::endProgram();
    } else if (selection == 2) {
      runResistorDrill(console, random);
    } else {
      runColourDrill(console, random);
    }
  }
}

int runProgram(console::Console& console, console::RandomSource& random) {
  int status = 0;
  try {
    try {
      runMainMenu(console, random);
    } catch (const console::RunFailure& failure) {
      console.failRun(failure);
    }
  } catch (const console::ProgramEnd& end) {
    status = end.status;
  }
  // Showing the rest can still find the output gone.
  try {
    console.finish();
  } catch (const console::ProgramEnd& end) {
    status = end.status;
  }
  return status;
}

}  // namespace trainer
