#pragma once
// What an end the program did not choose (a signal from outside, an exception) sends to the
// terminal: the modes given back, the text shown again in the terminal's own colours without
// the key-label line, and the cursor below it. Kept as plain data after each drawing, so that
// a signal handler can turn it into bytes without allocating or locking (formatLeave), and
// kept twice (LeaveStore), so that a handler never sees one half-written.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "console/screen/screen.h"

namespace console {

struct LeaveState {
  // The longest `head` or `tail`: the scroll region, colours and a cursor colour the terminal
  // reported (its reply holds at most 40 bytes); the shape, the modes and the cursor shown.
  static constexpr std::size_t kPartCapacity = 64;
  // A row of the repaint at its longest: the cursor to its start, 80 of the widest glyphs in
  // UTF-8 (3 bytes), erase to the end of the row.
  static constexpr std::size_t kRowCapacity = 5 + Screen::kColumns * 3 + 3;
  // The repaint: 25 such rows, then the rows below erased.
  static constexpr std::size_t kRepaintCapacity = Screen::kRows * kRowCapacity + (5 + 3);
  // All of it: head, the repaint, tail, the cursor below the text.
  static constexpr std::size_t kCapacity =
      kPartCapacity + kRepaintCapacity + kPartCapacity + (5 + 1);
  // The same without the repaint.
  static constexpr std::size_t kCapacityWithoutRepaint = 2 * kPartCapacity + (5 + 1);

  // Everything but the text; all zero until set, so that a LeaveState can lie in .bss.
  struct Settings {
    // The scroll region and the colours given back, sent before the repaint; the cursor's
    // shape, the modes and the cursor shown, after it.
    std::array<char, kPartCapacity> head;
    std::array<char, kPartCapacity> tail;
    std::uint8_t headLength;
    std::uint8_t tailLength;
    // Terminal rows and columns that show the screen, from row and column 1; 0 rows: nothing
    // is drawn yet, and only head and tail are sent (the cursor stays where it is).
    std::uint8_t rows;
    std::uint8_t columns;
    // The terminal's size (at most 255: only more than shown or not counts).
    std::uint8_t terminalRows;
    std::uint8_t terminalColumns;
    // The terminal's cursor row; 0: not known (the cursor then goes to the bottom row).
    std::uint8_t cursorRow;
    // Every cell shown is known (a full redraw happened): the text can be drawn again.
    bool repaint;
    bool utf8;
  };
  using TextRow = std::array<std::uint8_t, Screen::kColumns>;

  Settings settings;
  // What terminal row r shows from column 1 on, in text[r - 1]: the screen's characters (0 and
  // blanks alike are blank), the key-label line's characters taken out.
  std::array<TextRow, Screen::kRows> text;
};

// Bit r - 1 names text row r in a mask of changed rows; this bit, the settings.
inline constexpr std::uint32_t kLeaveSettingsChanged = 1u << 31;
inline constexpr std::uint32_t kLeaveRows = (1u << Screen::kRows) - 1;

// Sets `part` to `bytes`, or leaves it empty when they do not fit (never a cut sequence).
void setLeavePart(std::array<char, LeaveState::kPartCapacity>& part, std::uint8_t& length,
                  std::string_view bytes);

// The bytes of the repaint: each row shown written again from column 1, the rest of the row
// and the rows below the screen erased. Async-signal-safe. At most
// LeaveState::kRepaintCapacity bytes; returns how many.
std::size_t formatRepaint(const LeaveState& state, char* out);

// The bytes of the end: head, the repaint when `withRepaint` (and the text is known), tail,
// then the cursor to column 1 below the lowest row with text from the cursor's row down, and a
// line feed, so that the shell writes on a row of its own. Async-signal-safe. `out` holds
// LeaveState::kCapacity bytes (kCapacityWithoutRepaint without it); returns how many were
// written.
std::size_t formatLeave(const LeaveState& state, bool withRepaint, char* out);

// Two LeaveStates, one for the handlers, one for the next update: the handlers read current(),
// which update() replaces in one step once the other is complete. Zero at start.
class LeaveStore {
 public:
  // `changed` as above: the settings are copied in any case, the rows named, and the rows the
  // update before named, which the state being filled lacks.
  void update(const LeaveState& state, std::uint32_t changed);
  const LeaveState& current() const { return states_[index_.load()]; }

 private:
  LeaveState states_[2] = {};
  std::atomic<int> index_{0};
  std::uint32_t stale_ = 0;  // rows of the state not in use that lag behind the other
};

}  // namespace console
