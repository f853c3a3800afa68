// Entry point: bring up the console, run the menu, and give the terminal back on every end.

#include "console/console.h"
#include "console/platform/open_console_io.h"
#include "console/values/random.h"
#include "trainer/menu.h"

int main() {
  auto io = console::openConsoleIo();
  console::Console con(*io);
  console::RandomSource random;
  return trainer::runProgram(con, random);
}
