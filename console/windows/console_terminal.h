#pragma once
// The console under TerminalIo: its virtual-terminal modes, its size, waiting for key
// records, one write per step, and the console given back on every way out. What it sets up is
// a stack of steps with their undos (the same SetupStack as on POSIX), the leave bytes on top.
// The control handler that gives the console back when its window is closed, or at log-off or
// shut-down, runs on a thread of its own that the system starts: the one place the program
// has a second thread. Only one ConsoleTerminal exists at a time.

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "console/terminal/terminal_device.h"
#include "console/windows/key_records.h"

namespace console {

class ConsoleTerminal final : public TerminalDevice {
 public:
  // Whether the console takes the virtual-terminal modes (Windows 10 1607 and later); it is
  // left as it was either way. `in` is the console's input, `out` its screen buffer.
  static bool takesVirtualTerminal(HANDLE in, HANDLE out);

  // Takes the console into the virtual-terminal modes, UTF-8 both ways, and installs the
  // handlers. `out` is closed at the end when `ownsOut` (a CONOUT$ opened for the screen).
  ConsoleTerminal(HANDLE in, HANDLE out, bool ownsOut);
  ~ConsoleTerminal() override;
  ConsoleTerminal(const ConsoleTerminal&) = delete;
  ConsoleTerminal& operator=(const ConsoleTerminal&) = delete;

  // The window's rows and columns (srWindow), not the buffer's.
  TerminalSize size() const override;
  // Backspace sends DEL with virtual-terminal input.
  std::uint8_t eraseCharacter() const override { return 127; }
  TerminalFacts facts() const override;
  // The buffer's cursor, where it stands in the window.
  std::optional<std::pair<int, int>> knownCursor() const override;

  // Waits for a key record, Ctrl-Break or a resize; records that type nothing (key releases,
  // focus, menus) are taken off and waited past.
  Wake wait(int milliseconds) override;
  void sleep(int milliseconds) override;
  // The key records waiting, as UTF-8; Ctrl-Break as Ctrl-C (3) before them.
  bool read(std::string& into) override;
  bool ended() const override { return ended_; }
  void discardInput() override;

  void write(std::string_view bytes) override;

  bool takeResized() override;
  // A console program is not stopped and continued.
  bool takeContinued() override { return false; }

  void setRestoreBytes(std::string_view bytes) override;
  void setLeaveState(const LeaveState& state, std::uint32_t changed) override;
  void giveBack(std::string_view finalBytes) override;

 private:
  // Takes the records waiting that type nothing, noting resizes; true when a key is among them.
  bool keyWaiting();

  HANDLE in_;
  HANDLE out_;
  bool ownsOut_;
  bool ended_ = false;
  KeyRecordText text_;
};

}  // namespace console
