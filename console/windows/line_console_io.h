#pragma once
// The console on a Windows console that refuses the virtual-terminal modes (before Windows 10
// 1607): no control sequence is sent, as on a terminal that cannot place the cursor. Each
// answer is a line of the console's own line editing (cooked ReadConsoleW, its echo and
// history); Ctrl-C and Ctrl-Break, which such a console delivers as signals, are Ctrl-C (3).
// The console's modes and code pages are left as they are: text goes in and out as UTF-16.

#include <windows.h>

#include <memory>
#include <optional>
#include <string>

#include "console/io/console_io.h"
#include "console/io/output_buffer.h"
#include "console/windows/key_records.h"

namespace console {

class LineConsoleIo final : public ConsoleIo {
 public:
  // `in` is a console's input; `out` is that console's screen buffer when `outputIsConsole`,
  // else a file or a pipe.
  LineConsoleIo(HANDLE in, HANDLE out, bool outputIsConsole);
  ~LineConsoleIo() override;
  LineConsoleIo(const LineConsoleIo&) = delete;
  LineConsoleIo& operator=(const LineConsoleIo&) = delete;

  const OutputKind& outputKind() const override {
    return outputKindFor(/*inputIsTerminal=*/true, outputConsole_, /*terminalEditsLines=*/true);
  }
  // The characters of the next line, then Enter (13); Ctrl-C (3) alone when interrupted.
  std::optional<Key> readKey(const Screen& screen) override;
  bool keyWaiting() override { return next_ < line_.size(); }
  void discardTypeAhead() override;
  OutputBuffer& stream() override { return out_; }
  void bell() override { out_.append("\a"); }
  void pause(const Screen& screen, int milliseconds) override;
  void finish(const Screen&) override { out_.flush(); }
  int outputError() const override { return out_.error(); }

 private:
  // Waits for a complete line, a piece of a long one, or the interrupt; false once the input
  // has ended.
  bool fillLine();

  const HANDLE in_;
  const bool outputConsole_;
  std::unique_ptr<ByteSink> sink_;
  OutputBuffer out_;
  std::string pending_;  // read and not yet taken: the start of a line without its end
  std::string line_;     // the keys of the current line, Enter included
  std::size_t next_ = 0;
  KeyRecordText text_;  // a surrogate pair may be cut between two reads
  bool ended_ = false;
  bool handlerInstalled_ = false;
};

}  // namespace console
