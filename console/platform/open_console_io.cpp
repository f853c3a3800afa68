/*
 * Chooses the console once from isatty on the two standard descriptors and hands its ownership to
 * the caller.
 */
#include "console/platform/open_console_io.h"

#include <unistd.h>

#include "console/platform/stream_io.h"
#include "console/platform/terminal_io.h"

namespace console {

std::unique_ptr<ConsoleIo> openConsoleIo() {
  const bool inputIsTerminal = ::isatty(STDIN_FILENO) != 0;
  const bool outputIsTerminal = ::isatty(STDOUT_FILENO) != 0;
  // One terminal is enough for TerminalIo: under `prog > file` the input may still be one.
  if (!inputIsTerminal && !outputIsTerminal) {
    return std::make_unique<StreamIo>(STDIN_FILENO, STDOUT_FILENO);
  }
  return std::make_unique<TerminalIo>(STDIN_FILENO, STDOUT_FILENO, inputIsTerminal,
                                      outputIsTerminal);
}

}  // namespace console
