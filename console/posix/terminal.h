#pragma once
// The thin system layer under the console on a real terminal: raw mode, the terminal's size,
// waiting for bytes, one write per step, and the terminal given back on every way out,
// signals and crashes included: what it sets up is a stack of steps with their undos
// (setup_stack.h), the leave bytes on top. Only one Terminal exists at a time. With the keys
// from elsewhere, the screen's terminal is still read, for its interrupt key alone.

#include <cstdint>
#include <string>
#include <string_view>

#include "console/terminal/terminal_device.h"

namespace console {

class Terminal final : public TerminalDevice {
 public:
  // Takes the terminal(s) on the two descriptors into raw mode and installs the handlers.
  Terminal(int inFd, int outFd);
  ~Terminal() override;
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // What the terminal says; 0x0 when it does not know.
  TerminalSize size() const override;
  // termios VERASE: what the Backspace key sends; 0 when there is none.
  std::uint8_t eraseCharacter() const override { return erase_; }
  // TERM, the multiplexers' and mlterm's variables, COLORFGBG and the locale's character set.
  TerminalFacts facts() const override;

  // Waits up to `milliseconds` (-1: no limit) for input, a resize or a continue.
  Wake wait(int milliseconds) override;
  // Waits for a resize or a continue only, input left where it is.
  void sleep(int milliseconds) override;
  // Appends the bytes that can be had without waiting; true when there were any. After a
  // read that took all there was, nothing until wait() has seen more. Looks at the screen's
  // keys in the same look, and reads nothing once Ctrl-C was typed there.
  bool read(std::string& into) override;
  // The input has ended: end of file, hang-up or an error.
  bool ended() const override { return ended_; }
  void discardInput() override;
  bool takeInterrupt() override;

  // Writes everything, normally in one call; a terminal that is gone is ignored.
  void write(std::string_view bytes) override;

  // Set by the handlers, taken once.
  bool takeResized() override;
  bool takeContinued() override;

  // What a signal handler or an unexpected end (an exception) sends before it gives the
  // settings back: the undo of what the drawing changed.
  void setRestoreBytes(std::string_view bytes) override;
  // Kept for the handlers, which format it when they run.
  void setLeaveState(const LeaveState& state, std::uint32_t changed) override;
  // The normal end: `finalBytes` (the last drawing and the restore sequence) in one write,
  // then the settings as they were.
  void giveBack(std::string_view finalBytes) override;

 private:
  int in_;
  int out_;
  std::uint8_t erase_ = 127;
  bool ended_ = false;
  // What is known of the input without asking the system: a wait saw bytes (Ready), or the
  // last read took all there were and no wait has seen more since (Drained). A terminal's read
  // takes everything typed, so this spares a system call before each read and each look for more.
  enum class Input : std::uint8_t { Unknown, Ready, Drained };
  Input input_ = Input::Unknown;
  // Bytes still to come that the settings before raw mode turned (typed ahead).
  std::size_t cooked_ = 0;
  // The screen's terminal, read for Ctrl-C when the keys come from elsewhere; -1 when they do
  // not, or once it has hung up.
  int screenKeys_ = -1;
  bool interrupted_ = false;
  // Reads what was typed at the screen's terminal: Ctrl-C is kept, the rest dropped.
  void takeScreenKeys();
};

}  // namespace console
