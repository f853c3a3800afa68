#pragma once
// Where Console's texts go, settled once at start by the console I/O's output kind, one of five:
// the screen (its keys from the terminal or from a stream, a record each); the output stream;
// the stream while the line being typed is edited on the input's terminal; plain lines to a
// stream while a terminal edits each line itself; and plain lines to that terminal, whose echo
// shows each typed line. Output does what the kind's record says (output_kind.h).

#include <algorithm>
#include <cstddef>
#include <string_view>

#include "console/io/console_io.h"
#include "console/io/output_buffer.h"
#include "console/io/output_kind.h"
#include "console/screen/screen.h"

namespace console {

// On the stream: plain bytes, a line end is CR LF, nothing wraps; clearing and placing write
// nothing. The texts, a piped session's main work, are written inline, without a call.
class Output {
 public:
  // The output of the kind that `io` has.
  Output(ConsoleIo& io, Screen& screen)
      : screen_(screen), stream_(io.stream()), kind_(io.outputKind()) {}

  const OutputKind& kind() const { return kind_; }

  void clear() {
    if (kind_.drawsScreen) screen_.clear();
  }
  void place(int row, int column) {
    if (kind_.drawsScreen) screen_.place(row, column);
  }
  // The fit rule, then putText.
  void writeText(std::string_view text) {
    if (kind_.drawsScreen) return screen_.writeText(text);
    if (Screen::startsOnNextRow(column_, text.size())) endLine();
    putText(text);
  }
  // The characters at the cursor; no fit rule.
  void putText(std::string_view text) {
    if (kind_.drawsScreen) return screen_.putText(text);
    stream_.append(text);
    // Capped so that no text can overflow the count; past 81 every text starts a new row.
    column_ += static_cast<int>(std::min<std::size_t>(text.size(), 1 << 20));
  }
  void endLine() {
    if (kind_.drawsScreen) return screen_.endLine();
    stream_.append("\r\n");
    column_ = 1;
  }
  // 1 and up; on the stream it counts every byte since the last line end, past 81 too.
  int column() const { return kind_.drawsScreen ? screen_.cursorColumn() : column_; }

  // Enter was pressed on `line`: it ends its row, wherever it was shown.
  void lineAccepted(std::string_view line);
  // A line end of the end-of-program reports: not confined to the text window.
  void reportEndLine();

 private:
  Screen& screen_;
  OutputBuffer& stream_;
  const OutputKind kind_;  // a copy: the texts read it without a pointer
  int column_ = 1;
};

}  // namespace console
