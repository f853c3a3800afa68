#pragma once
// Where Console's texts go, settled once at start: the screen, the output stream, or the
// stream while the line being typed is edited on the input's terminal.

#include <memory>
#include <string_view>

#include "console/platform/console_io.h"
#include "console/screen/screen.h"

namespace console {

class Output {
 public:
  virtual ~Output() = default;

  virtual void clear() = 0;
  virtual void place(int row, int column) = 0;
  // The fit rule, then putText.
  virtual void writeText(std::string_view text) = 0;
  // The characters at the cursor; no fit rule.
  virtual void putText(std::string_view text) = 0;
  virtual void endLine() = 0;
  // 1 and up; on the stream it counts every byte since the last line end, past 81 too.
  virtual int column() const = 0;

  // Whether the line editor draws the line being typed on the screen.
  virtual bool editsOnScreen() const = 0;
  // Enter was pressed on `line`: it ends its row, wherever it was shown.
  virtual void lineAccepted(std::string_view line) = 0;
  // A line end of the end-of-program reports: not confined to the text window.
  virtual void reportEndLine() = 0;
};

// Chooses the output for the standard output and input that `io` has.
std::unique_ptr<Output> makeOutput(ConsoleIo& io, Screen& screen);

}  // namespace console
