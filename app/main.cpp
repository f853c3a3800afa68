// Entry point: bring up the console, run the menu, and give the terminal back on every end.

#include "console/console.h"
#include "console/platform.h"
#include "console/random.h"
#include "trainer/menu.h"

int main() {
  int status = 0;
  auto io = console::openConsoleIo();
  console::Console con(*io);
  console::RandomSource random;
  try {
    try {
      trainer::runMainMenu(con, random);
    } catch (const console::RunFailure& failure) {
      con.failRun(failure);
    }
  } catch (const console::ProgramEnd& end) {
    status = end.status;
  }
  try {
    con.finish();
  } catch (const console::ProgramEnd& end) {
    status = end.status;
  }
  return status;
}
