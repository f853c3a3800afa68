#pragma once
// Where Console's texts go, settled once at start: the screen, the output stream, or the
// stream while the line being typed is edited on the input's terminal.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "console/platform/console_io.h"
#include "console/platform/output_buffer.h"
#include "console/screen/screen.h"

namespace console {

// On the stream: plain bytes, a line end is CR LF, nothing wraps; clearing and placing write
// nothing. The texts, a piped session's main work, are written inline, without a call.
class Output {
 public:
  // Chooses the output for the standard output and input that `io` has.
  Output(ConsoleIo& io, Screen& screen);

  void clear();
  void place(int row, int column);
  // The fit rule, then putText.
  void writeText(std::string_view text) {
    if (kind_ == Kind::Screen) return screen_.writeText(text);
    if (Screen::startsOnNextRow(column_, text.size())) endLine();
    putText(text);
  }
  // The characters at the cursor; no fit rule.
  void putText(std::string_view text) {
    if (kind_ == Kind::Screen) return screen_.putText(text);
    stream_.append(text);
    // Capped so that no text can overflow the count; past 81 every text starts a new row.
    column_ += static_cast<int>(std::min<std::size_t>(text.size(), 1 << 20));
  }
  void endLine() {
    if (kind_ == Kind::Screen) return screen_.endLine();
    stream_.append("\r\n");
    column_ = 1;
  }
  // 1 and up; on the stream it counts every byte since the last line end, past 81 too.
  int column() const { return kind_ == Kind::Screen ? screen_.cursorColumn() : column_; }

  // Whether the line editor draws the line being typed on the screen.
  bool editsOnScreen() const {
    return kind_ == Kind::Screen || kind_ == Kind::StreamEditedOnScreen;
  }
  // Enter was pressed on `line`: it ends its row, wherever it was shown.
  void lineAccepted(std::string_view line);
  // A line end of the end-of-program reports: not confined to the text window.
  void reportEndLine();

 private:
  enum class Kind : std::uint8_t {
    // Standard output is a terminal: everything goes to the screen model.
    Screen,
    // Both are streams: the line is edited where nobody sees it.
    Stream,
    // Standard output is a stream, the input a terminal: the texts go to the stream, the line
    // being typed is edited on the input's terminal, one line under the other.
    StreamEditedOnScreen,
    // The terminal edits each line itself; the texts go as on a stream.
    TerminalLines,
    // The same, where the output is that terminal: its echo has shown the typed line and
    // ended its row already.
    EchoedTerminalLines,
  };
  static Kind kindFor(const ConsoleIo& io);

  Screen& screen_;
  OutputBuffer& stream_;
  const Kind kind_;
  int column_ = 1;
};

}  // namespace console
