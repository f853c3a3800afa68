// Entry point: bring up the console, run the menu, and give the terminal back on every end.

#include "console/console.h"
#include "console/platform/open_console_io.h"
#include "console/platform/standard_descriptors.h"
#include "console/values/random.h"
#include "trainer/menu.h"

int main() {
  console::holdStandardDescriptors();
  int status = 0;
  int outputError = 0;
  {
    auto io = console::openConsoleIo();
    console::Console con(*io);
    console::RandomSource random;
    status = trainer::runProgram(con, random);
    outputError = io->outputError();
  }
  // Said once the terminal is back in its own settings, as a command-line program does.
  if (outputError != 0) {
    console::reportOutputError(outputError);
    return 1;
  }
  return status;
}
