#pragma once
// The line editor: a state machine fed one key at a time, drawing through the screen model.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "console/screen/key.h"
#include "console/screen/screen.h"

namespace console {

class LineEditor {
 public:
  static constexpr std::size_t kMaxLength = 255;
  static constexpr std::size_t kBatch = 16;

  enum class Outcome : std::uint8_t { Editing, Enter, Break };
  // What a key does; keys with a character code map to the same actions as the named keys.
  enum class Action : std::uint8_t {
    Type,  // a typed character
    Enter,
    Break,
    Backspace,
    Delete,
    Tab,
    SwitchInsert,
    SwitchKeyLabels,
    ClearLine,
    Left,
    Right,
    Home,
    End,
    WordLeft,
    WordRight,
    DeleteToEnd,
    Bell,
    Stay,     // ends insert mode, nothing else
    Nothing,  // not even a sound
  };

  // A line of plain typing, as bytes that are the keys as they stand (a stream): line feeds,
  // then typed characters up to Enter, no more than fit. A fresh editor turns those keys into
  // `line` and nothing else, so a caller that draws nothing may take the line in one piece.
  struct PlainLine {
    std::string_view line;
    std::size_t keys;  // the bytes it takes, Enter included
  };
  // Empty when `keys` do not start with such a line.
  static std::optional<PlainLine> plainLine(std::string_view keys);

  // Starts an empty line at the screen's cursor. With `shown` off nothing is drawn: the line
  // is edited where nobody sees it.
  LineEditor(Screen& screen, bool shown);

  // `moreWaiting`: another key is already waiting, so a typed character joins the batch.
  Outcome feed(Key key, bool moreWaiting);
  // Places the pending batch and puts the cursor behind the last character, as End does.
  void finishAtEnd();

  const std::string& line() const { return line_; }
  std::size_t cursor() const { return cursor_; }
  bool insertMode() const { return insert_; }
  // Bells sounded since the last call.
  int takeBells() { return std::exchange(bells_, 0); }

 private:
  void placeBatch();
  void backspace();
  void deleteUnderCursor();
  void clearLine();
  void right();
  void wordLeft();
  void wordRight();
  void deleteToEnd();
  void type(std::string_view chars);
  void moveTo(std::size_t index);
  void redraw(std::size_t from, std::size_t oldLength);
  void placeAt(std::size_t index);
  std::uint8_t charAt(std::size_t index) const;
  void bell() { ++bells_; }

  Screen& screen_;
  bool shown_;
  std::string line_;
  std::string batch_;
  std::size_t cursor_ = 0;
  bool insert_ = false;
  int bells_ = 0;
  // The line origin as a cell number (row * 80 + column, from 0) and the screen's scroll
  // count when it was taken: each scroll since moves the origin up one row.
  long origin_ = 0;
  std::uint64_t originScrolls_ = 0;
};

}  // namespace console
