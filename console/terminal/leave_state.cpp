#include "console/terminal/leave_state.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "console/terminal/renderer.h"

// Everything here may run in a signal handler: no allocation, no locale, only the caller's
// buffer and constant tables.

namespace console {

namespace {

bool isBlank(std::uint8_t ch) {
  return ch == ' ' || ch == 0;
}

char* put(char* out, std::string_view bytes) {
  std::memcpy(out, bytes.data(), bytes.size());
  return out + bytes.size();
}

// CSI r H, or CSI H for row 1: column 1 of `row` (1 to 26).
char* cursorToRow(char* out, int row) {
  *out++ = '\x1b';
  *out++ = '[';
  if (row >= 10) *out++ = static_cast<char>('0' + row / 10);
  if (row != 1) *out++ = static_cast<char>('0' + row % 10);
  *out++ = 'H';
  return out;
}

// The cells of `row` up to its last one with text.
int textEnd(const LeaveState::TextRow& row, int columns) {
  int end = columns;
  while (end > 0 && isBlank(row[static_cast<std::size_t>(end - 1)])) --end;
  return end;
}

}  // namespace

void setLeavePart(std::array<char, LeaveState::kPartCapacity>& part, std::uint8_t& length,
                  std::string_view bytes) {
  length = 0;
  if (bytes.size() > part.size()) return;
  std::copy(bytes.begin(), bytes.end(), part.begin());
  length = static_cast<std::uint8_t>(bytes.size());
}

std::size_t formatRepaint(const LeaveState& state, char* out) {
  const LeaveState::Settings& s = state.settings;
  char* p = out;
  const int rows = std::min<int>(s.rows, Screen::kRows);
  const int columns = std::min<int>(s.columns, Screen::kColumns);
  for (int r = 1; r <= rows; ++r) {
    const LeaveState::TextRow& row = state.text[static_cast<std::size_t>(r - 1)];
    p = cursorToRow(p, r);
    const int end = textEnd(row, columns);
    for (int c = 0; c < end; ++c) p = put(p, cellGlyph(row[static_cast<std::size_t>(c)], s.utf8));
    // Erasing in the terminal's last column, where the cursor waits to wrap, would take the
    // last character: a row written to the end has nothing left to erase.
    if (end < s.terminalColumns) p = put(p, "\x1b[K");
  }
  // A taller terminal: the rows below, which the program's first clear painted too.
  if (s.terminalRows > rows) p = put(cursorToRow(p, rows + 1), "\x1b[J");
  return static_cast<std::size_t>(p - out);
}

std::size_t formatLeave(const LeaveState& state, bool withRepaint, char* out) {
  const LeaveState::Settings& s = state.settings;
  char* p = put(out, std::string_view(s.head.data(), s.headLength));
  if (withRepaint && s.repaint && s.rows > 0) p += formatRepaint(state, p);
  p = put(p, std::string_view(s.tail.data(), s.tailLength));
  if (s.rows == 0) return static_cast<std::size_t>(p - out);
  // With the cursor's row unknown, the bottom row: the line feed then scrolls rather than let
  // anything be written over.
  const int rows = std::min<int>(s.rows, Screen::kRows);
  int last = rows;
  if (s.cursorRow > 0) {
    last = std::min<int>(s.cursorRow, rows);
    const int columns = std::min<int>(s.columns, Screen::kColumns);
    for (int r = rows; r > last; --r) {
      if (textEnd(state.text[static_cast<std::size_t>(r - 1)], columns) > 0) {
        last = r;
        break;
      }
    }
  }
  // The scroll region is the whole screen again: a line feed on the bottom row scrolls it.
  p = cursorToRow(p, last);
  *p++ = '\n';
  return static_cast<std::size_t>(p - out);
}

void LeaveStore::update(const LeaveState& state, std::uint32_t changed) {
  const int inUse = index_.load();
  LeaveState& next = states_[1 - inUse];
  next.settings = state.settings;
  for (std::uint32_t rows = (changed | stale_) & kLeaveRows; rows != 0; rows &= rows - 1) {
    const auto r = static_cast<std::size_t>(std::countr_zero(rows));
    next.text[r] = state.text[r];
  }
  // Complete: the handlers take it from here. The one they used lacks this update's rows.
  index_.store(1 - inUse);
  stale_ = changed & kLeaveRows;
}

}  // namespace console
