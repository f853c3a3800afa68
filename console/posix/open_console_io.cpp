#include "console/posix/open_console_io.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "console/io/stream_io.h"
#include "console/posix/descriptor_sink.h"
#include "console/posix/descriptor_source.h"
#include "console/posix/line_terminal_io.h"
#include "console/posix/terminal.h"
#include "console/terminal/terminal_io.h"

namespace console {

namespace {

std::unique_ptr<ConsoleIo> standardStreams() {
  return std::make_unique<StreamIo>(std::make_unique<DescriptorSource>(STDIN_FILENO),
                                    std::make_unique<DescriptorSink>(STDOUT_FILENO));
}

}  // namespace

std::unique_ptr<ConsoleIo> openConsoleIo() {
  const bool inputIsTerminal = ::isatty(STDIN_FILENO) != 0;
  const bool outputIsTerminal = ::isatty(STDOUT_FILENO) != 0;
  // No terminal at all: what TERM says does not matter.
  if (!inputIsTerminal && !outputIsTerminal) {
    return standardStreams();
  }
  // A terminal that cannot place the cursor gets no control sequence: plain lines, edited
  // by the terminal itself when the keys come from it.
  const char* term = std::getenv("TERM");
  const bool placesCursor = term != nullptr && *term != '\0' && std::strcmp(term, "dumb") != 0;
  if (!placesCursor && inputIsTerminal) {
    return std::make_unique<LineTerminalIo>(STDIN_FILENO, STDOUT_FILENO, outputIsTerminal);
  }
  if (!placesCursor) {
    return standardStreams();
  }
  // The screen goes to the output's terminal, or else to the input's.
  return std::make_unique<TerminalIo>(
      std::make_unique<Terminal>(STDIN_FILENO, outputIsTerminal ? STDOUT_FILENO : STDIN_FILENO),
      std::make_unique<DescriptorSink>(STDOUT_FILENO), inputIsTerminal, outputIsTerminal);
}

}  // namespace console
