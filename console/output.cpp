#include "console/output.h"

#include <algorithm>
#include <cstddef>
#include <string>

namespace console {

namespace {

// Standard output is a terminal: everything goes to the screen model.
class ScreenOutput final : public Output {
 public:
  explicit ScreenOutput(Screen& screen) : screen_(screen) {}

  void clear() override { screen_.clear(); }
  void place(int row, int column) override { screen_.place(row, column); }
  void writeText(std::string_view text) override { screen_.writeText(text); }
  void putText(std::string_view text) override { screen_.putText(text); }
  void endLine() override { screen_.endLine(); }
  int column() const override { return screen_.cursorColumn; }
  bool editsOnScreen() const override { return true; }
  // The line stands on the screen already, as it was edited.
  void lineAccepted(std::string_view) override { screen_.endLine(); }
  // A line end on row 24 goes on to row 25, and one on row 25 scrolls the whole screen.
  void reportEndLine() override {
    screen_.cursorColumn = 1;
    if (screen_.cursorRow < Screen::kRows) {
      ++screen_.cursorRow;
    } else {
      screen_.scrollAll();
    }
  }

 private:
  Screen& screen_;
};

// Standard output is a file or a pipe: plain bytes, a line end is CR LF, nothing wraps.
// Clearing and placing write nothing.
class StreamOutput : public Output {
 public:
  explicit StreamOutput(ConsoleIo& io) : out_(io.stream()) {}

  void clear() override {}
  void place(int, int) override {}
  void writeText(std::string_view text) override {
    if (Screen::startsOnNextRow(column_, text.size())) endLine();
    putText(text);
  }
  void putText(std::string_view text) override {
    out_.append(text);
    // Capped so that no text can overflow the count; past 81 every text starts a new row.
    column_ += static_cast<int>(std::min<std::size_t>(text.size(), 1 << 20));
  }
  void endLine() override {
    out_.append("\r\n");
    column_ = 1;
  }
  int column() const override { return column_; }
  void atLineStart() { column_ = 1; }
  // The input is a stream too: the line is edited where nobody sees it.
  bool editsOnScreen() const override { return false; }
  void lineAccepted(std::string_view line) override {
    putText(line);
    endLine();
  }
  void reportEndLine() override { endLine(); }

 private:
  OutputBuffer& out_;
  int column_ = 1;
};

// Standard output is a stream, the input a terminal: the texts go to the stream, the line
// being typed is edited on the input's terminal, one line under the other.
class StreamWithEditingOutput final : public StreamOutput {
 public:
  StreamWithEditingOutput(ConsoleIo& io, Screen& screen) : StreamOutput(io), screen_(screen) {}

  bool editsOnScreen() const override { return true; }
  void lineAccepted(std::string_view line) override {
    StreamOutput::lineAccepted(line);
    screen_.endLine();
  }

 private:
  Screen& screen_;
};

// The terminal edits each line itself: the texts as on a stream, and where the output is that
// terminal, its echo has shown the typed line and ended its row already.
class TerminalLinesOutput final : public StreamOutput {
 public:
  explicit TerminalLinesOutput(ConsoleIo& io) : StreamOutput(io), echoed_(io.outputIsTerminal()) {}

  void lineAccepted(std::string_view line) override {
    if (!echoed_) return StreamOutput::lineAccepted(line);
    atLineStart();
  }

 private:
  const bool echoed_;
};

}  // namespace

std::unique_ptr<Output> makeOutput(ConsoleIo& io, Screen& screen) {
  if (io.linesByTerminal()) return std::make_unique<TerminalLinesOutput>(io);
  if (io.outputIsTerminal()) return std::make_unique<ScreenOutput>(screen);
  if (io.inputIsTerminal()) return std::make_unique<StreamWithEditingOutput>(io, screen);
  return std::make_unique<StreamOutput>(io);
}

}  // namespace console
