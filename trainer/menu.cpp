#include "trainer/menu.h"

#include <array>
#include <string>
#include <string_view>

#include "console/values/number_scan.h"
#include "console/values/single.h"
#include "trainer/drills.h"
#include "trainer/menu_rows.h"

namespace trainer {

namespace {

// The four entries: what selects each, and the drill it runs (none: leave the program).
struct MenuEntry {
  std::string_view letter;
  float number;
  void (*run)(console::Console& console, console::RandomSource& random);
};

constexpr std::array<MenuEntry, 4> kEntries{{
    {"c", 1, runColourDrill},
    {"r", 2, runResistorDrill},
    {"t", 3, runToleranceDrill},
    {"w", 4, nullptr},
}};

// The selection typed, as a Single: a leading number overrides a letter; 0 names no entry.
float selectionOf(std::string_view typed) {
  const console::LeadingNumber number = console::scanLeadingNumber(typed);
  // A number beyond the double or Single range, or a broken suffix: no entry.
  if (number.failure != console::ScanFailure::None) return 0;
  if (number.value != 0) return console::tryToSingle(number.value).value_or(0);
  const std::string text = lowered(typed);
  for (const MenuEntry& entry : kEntries) {
    if (text == entry.letter) return entry.number;
  }
  return 0;
}

const MenuEntry* entryOf(float selection) {
  for (const MenuEntry& entry : kEntries) {
    if (selection == entry.number) return &entry;
  }
  return nullptr;
}

}  // namespace

void runMainMenu(console::Console& console, console::RandomSource& random) {
  for (;;) {
    console.clearScreen();
    for (std::string_view row : kMenuRows) {
      writeLine(console, row);
    }
    const MenuEntry* entry =
        entryOf(selectionOf(console.inputText("What would you like to do today Master ")));
    if (entry == nullptr) continue;
    console.clearScreen();
    if (entry->run == nullptr) return;  // the normal end
    entry->run(console, random);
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
