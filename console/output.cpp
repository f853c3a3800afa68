#include "console/output.h"

namespace console {

Output::Kind Output::kindFor(const ConsoleIo& io) {
  if (io.linesByTerminal()) {
    return io.outputIsTerminal() ? Kind::EchoedTerminalLines : Kind::TerminalLines;
  }
  if (io.outputIsTerminal()) return Kind::Screen;
  if (io.inputIsTerminal()) return Kind::StreamEditedOnScreen;
  return Kind::Stream;
}

Output::Output(ConsoleIo& io, Screen& screen)
    : screen_(screen), stream_(io.stream()), kind_(kindFor(io)) {}

void Output::clear() {
  if (kind_ == Kind::Screen) screen_.clear();
}

void Output::place(int row, int column) {
  if (kind_ == Kind::Screen) screen_.place(row, column);
}

void Output::lineAccepted(std::string_view line) {
  switch (kind_) {
    case Kind::Screen:
      // The line stands on the screen already, as it was edited.
      screen_.endLine();
      return;
    case Kind::EchoedTerminalLines:
      column_ = 1;
      return;
    case Kind::Stream:
    case Kind::StreamEditedOnScreen:
    case Kind::TerminalLines:
      putText(line);
      endLine();
      if (kind_ == Kind::StreamEditedOnScreen) screen_.endLine();
      return;
  }
}

void Output::reportEndLine() {
  if (kind_ != Kind::Screen) return endLine();
  screen_.endReportLine();
}

}  // namespace console
