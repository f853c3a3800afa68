// Entry point of the web build: the same program over the page's terminal.

#include <memory>

#include "console/console.h"
#include "console/platform/terminal_io.h"
#include "console/values/random.h"
#include "trainer/menu.h"
#include "web/page_terminal.h"

int main() {
  int status = 0;
  {
    // Keys come from the page and the screen goes to it; no stream is involved.
    console::TerminalIo io(std::make_unique<web::PageTerminal>(), 1, true, true);
    console::Console con(io);
    console::RandomSource random;
    status = trainer::runProgram(con, random);
  }
  web::tellEnd(status);
  return status;
}
