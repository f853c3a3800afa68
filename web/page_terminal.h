#pragma once
// The terminal layer of the web build: the page's terminal emulator behind the same interface
// as a POSIX terminal. Bytes go to and come from the page's script; the waits are asynchronous
// (the program's stack is put aside while the page runs), so the page stays responsive.

#include "console/screen/screen.h"
#include "console/terminal/terminal_device.h"

namespace web {

class PageTerminal final : public console::TerminalDevice {
 public:
  PageTerminal() = default;

  // The page's grid is 80x25 whatever the window's size: the font scales instead.
  console::TerminalSize size() const override { return {25, 80}; }
  // The emulator's Backspace sends DEL.
  std::uint8_t eraseCharacter() const override { return 127; }
  // The browser has no TERM: the emulator is xterm-compatible and takes UTF-8.
  console::TerminalFacts facts() const override;
  // The page resets the emulator before each start.
  std::optional<std::pair<int, int>> knownCursor() const override { return std::pair{1, 1}; }

  Wake wait(int milliseconds) override;
  void sleep(int milliseconds) override;
  bool read(std::string& into) override;
  // A page's input never ends: the program ends from the menu, by Ctrl-C or a failure.
  bool ended() const override { return false; }
  void discardInput() override;
  void write(std::string_view bytes) override;
  // The counts go with the bytes, so that the page knows what each write did to the screen.
  void drawing(const console::Screen& screen) override;

  // The grid never changes size and the program is never stopped.
  bool takeResized() override { return false; }
  bool takeContinued() override { return false; }

  // Kept by the page, which sends them itself when the program stops short (a trap).
  void setRestoreBytes(std::string_view bytes) override;
  void giveBack(std::string_view finalBytes) override;

 private:
  bool givenBack_ = false;
  double clears_ = 0;  // the screen's counts at the last drawing; exact as doubles up to 2^53
  double scrolls_ = 0;
};

// Tells the page that the program has ended, with its exit status. Needed explicitly: once main
// has been resumed after an asynchronous wait, its return value reaches no one.
void tellEnd(int status);

}  // namespace web
