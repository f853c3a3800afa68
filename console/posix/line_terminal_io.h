#pragma once
// The console on a terminal that cannot place the cursor (TERM unset, empty or "dumb": the
// shell buffer of an editor, a serial console, a screen reader's line mode). No control
// sequence is sent and the terminal's settings are left as they are: texts go out as plain
// lines, and each answer is a line of the terminal's own line editing (its echo and erase).
// The interrupt key, from the interrupt character or a SIGINT from outside, is Ctrl-C.

#include <signal.h>

#include <optional>
#include <string>
#include <string_view>

#include "console/io/console_io.h"
#include "console/io/output_buffer.h"
#include "console/posix/descriptor_sink.h"

namespace console {

class LineTerminalIo final : public ConsoleIo {
 public:
  // The input is a terminal; the output is the same terminal when `outputIsTerminal`.
  LineTerminalIo(int inFd, int outFd, bool outputIsTerminal);
  ~LineTerminalIo() override;
  LineTerminalIo(const LineTerminalIo&) = delete;
  LineTerminalIo& operator=(const LineTerminalIo&) = delete;

  const OutputKind& outputKind() const override {
    return outputKindFor(/*inputIsTerminal=*/true, outputTerminal_, /*terminalEditsLines=*/true);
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
  void dropPending();

  const int in_;
  const bool outputTerminal_;
  DescriptorSink sink_;
  OutputBuffer out_;
  // Read and not yet taken from `taken_` on: whole lines up to `whole_`, then the start of the
  // next. Bytes are read only once no whole line is left, so this stays within an unfinished
  // line's limit and one read.
  std::string pending_;
  std::size_t taken_ = 0;
  std::size_t whole_ = 0;
  std::string line_;  // the keys of the current line, Enter included
  std::size_t next_ = 0;
  bool ended_ = false;
  bool handlerInstalled_ = false;
  struct sigaction previousAction_ {};
  sigset_t previousMask_{};
  int wake_[2] = {-1, -1};  // written by the handler, read by the wait
};

}  // namespace console
