#include "console/posix/open_console_io.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "console/posix/descriptor_sink.h"
#include "console/posix/line_terminal_io.h"
#include "console/posix/stream_io.h"
#include "console/posix/terminal.h"
#include "console/terminal/terminal_io.h"

namespace console {

std::unique_ptr<ConsoleIo> openConsoleIo() {
  const bool inputIsTerminal = ::isatty(STDIN_FILENO) != 0;
  const bool outputIsTerminal = ::isatty(STDOUT_FILENO) != 0;
  // No terminal at all: what TERM says does not matter.
  if (!inputIsTerminal && !outputIsTerminal) {
    return std::make_unique<StreamIo>(STDIN_FILENO, STDOUT_FILENO);
  }
  // A terminal that cannot place the cursor gets no control sequence: plain lines, edited
  // by the terminal itself when the keys come from it.
  const char* term = std::getenv("TERM");
  const bool placesCursor = term != nullptr && *term != '\0' && std::strcmp(term, "dumb") != 0;
  if (!placesCursor && inputIsTerminal) {
    return std::make_unique<LineTerminalIo>(STDIN_FILENO, STDOUT_FILENO, outputIsTerminal);
  }
  if (!placesCursor) {
    return std::make_unique<StreamIo>(STDIN_FILENO, STDOUT_FILENO);
  }
  // The screen goes to the output's terminal, or else to the input's.
  return std::make_unique<TerminalIo>(
      std::make_unique<Terminal>(STDIN_FILENO, outputIsTerminal ? STDOUT_FILENO : STDIN_FILENO),
      std::make_unique<DescriptorSink>(STDOUT_FILENO), inputIsTerminal, outputIsTerminal);
}

}  // namespace console
