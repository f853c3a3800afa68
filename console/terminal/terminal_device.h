#pragma once
// The thin layer under TerminalIo: bytes in and out, waiting with a timeout, the size and the
// flags raised from outside, and the terminal given back. Everything above it (the decoder,
// the renderer, the Esc wait) is the same code whatever implements it: a POSIX terminal here,
// a terminal emulator in a web page in the web build.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "console/terminal/leave_state.h"
#include "console/terminal/renderer.h"
#include "console/terminal/terminal_profile.h"

namespace console {

class TerminalDevice {
 public:
  virtual ~TerminalDevice() = default;

  // What the terminal says; 0x0 when it does not know.
  virtual TerminalSize size() const = 0;
  // What the Backspace key sends; 0 when there is none.
  virtual std::uint8_t eraseCharacter() const = 0;
  // What the system tells of the terminal (its type, the multiplexers, the character set),
  // read once; the terminal profiles are looked up with it.
  virtual TerminalFacts facts() const = 0;
  // Where the cursor stands at start (row, column from 1) when that is known without asking
  // the terminal; otherwise TerminalIo asks, which costs a round trip.
  virtual std::optional<std::pair<int, int>> knownCursor() const { return std::nullopt; }

  enum class Wake : std::uint8_t { Input, Signal, Timeout };
  // Waits up to `milliseconds` (-1: no limit) for input, a resize or a continue.
  virtual Wake wait(int milliseconds) = 0;
  // Waits for a resize or a continue only, input left where it is.
  virtual void sleep(int milliseconds) = 0;
  // Appends the bytes that can be had without waiting; true when there were any.
  virtual bool read(std::string& into) = 0;
  // The input has ended: end of file, hang-up or an error.
  virtual bool ended() const = 0;
  // Drops the keys typed ahead that have not been read yet.
  virtual void discardInput() = 0;
  // Where the keys come from elsewhere (a file, a pipe): whether the interrupt key (Ctrl-C) was
  // typed at the screen's terminal since the last call. Seen only by wait() and read().
  virtual bool takeInterrupt() { return false; }

  // Writes everything, normally in one call; a terminal that is gone is ignored.
  virtual void write(std::string_view bytes) = 0;
  // Called before each drawing of `screen` is written. A terminal ignores it; the web page's
  // device passes on the screen's clear and scroll counts, which its screen-reader copy needs.
  virtual void drawing(const Screen& /*screen*/) {}

  // Set when the size changed or the program was continued after a stop; taken once.
  virtual bool takeResized() = 0;
  virtual bool takeContinued() = 0;

  // What is sent before the terminal is given back on an abrupt end.
  virtual void setRestoreBytes(std::string_view bytes) = 0;
  // The same kept as the renderer's leave state after each drawing; `changed` names what
  // changed since the call before (leave_state.h). A device that keeps no repaint sends the
  // rest of it.
  virtual void setLeaveState(const LeaveState& state, std::uint32_t changed) {
    (void)changed;
    std::string bytes(LeaveState::kCapacityWithoutRepaint, '\0');
    bytes.resize(formatLeave(state, false, bytes.data()));
    setRestoreBytes(bytes);
  }
  // The normal end: `finalBytes` (the last drawing and the restore sequence) in one write,
  // then the settings as they were.
  virtual void giveBack(std::string_view finalBytes) = 0;
};

}  // namespace console
