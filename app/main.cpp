// Entry point: answer the command line, or bring up the console, run the menu, and give the
// terminal back on every end.

#include "app/command_line.h"
#include "console/service/console.h"
#include "console/values/random.h"
#include "trainer/menu.h"
#ifdef _WIN32
#include "console/windows/open_console_io.h"
#include "console/windows/standard_descriptors.h"
#else
#include "console/posix/open_console_io.h"
#include "console/posix/standard_descriptors.h"
#endif

int main(int argc, char** argv) {
  // Decided before the console opens, so that an argument never touches the terminal.
  const app::CommandLine commandLine = app::readCommandLine(argc, argv);
  if (commandLine.request != app::Request::run) return app::answer(commandLine);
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
