#include "console/screen/line_editor.h"

#include <algorithm>
#include <array>
#include <utility>

namespace console {

namespace {

constexpr long kColumns = Screen::kColumns;

using Action = LineEditor::Action;

// What each control code does. The codes that edit are those of the PC's line editor, where
// each stands for a named key (Ctrl-B for Ctrl-Left, Ctrl-K for Home, ...). The codes that
// keep Type (1, 4, 15, 16, 17, 19, 22 to 26) have no meaning there, so they are stored and
// shown like any character.
constexpr std::array<Action, 32> kControlActions = [] {
  std::array<Action, 32> actions{};
  actions.fill(Action::Type);
  for (int code : {0, 7, 12, 30, 31}) actions[static_cast<std::size_t>(code)] = Action::Bell;
  actions[2] = Action::WordLeft;
  actions[3] = Action::Break;
  actions[5] = Action::DeleteToEnd;
  actions[6] = Action::WordRight;
  actions[8] = Action::Backspace;
  actions[9] = Action::Tab;
  // Ctrl-J, the line feed, takes the PC editor's cursor down a row; on a one-line input it goes
  // nowhere, but like every cursor movement it ends insert mode.
  actions[10] = Action::Stay;
  actions[11] = Action::Home;
  actions[13] = Action::Enter;
  actions[14] = Action::End;
  actions[18] = Action::SwitchInsert;
  actions[20] = Action::SwitchKeyLabels;
  actions[21] = Action::ClearLine;
  actions[27] = Action::ClearLine;  // Esc
  actions[28] = Action::Right;
  actions[29] = Action::Left;
  return actions;
}();

// Every character code's action, the control codes' above and Type for the rest: one load for a
// typed key.
constexpr std::array<Action, 256> kCharActions = [] {
  std::array<Action, 256> actions{};
  actions.fill(Action::Type);
  std::copy(kControlActions.begin(), kControlActions.end(), actions.begin());
  return actions;
}();

Action actionOf(Key key) {
  using Kind = Key::Kind;
  switch (key.kind) {
    case Kind::Char:
      return kCharActions[key.code];
    case Kind::Left:
      return Action::Left;
    case Kind::Right:
      return Action::Right;
    case Kind::Home:
      return Action::Home;
    case Kind::End:
      return Action::End;
    case Kind::Insert:
      return Action::SwitchInsert;
    case Kind::Delete:
      return Action::Delete;
    case Kind::CtrlLeft:
      return Action::WordLeft;
    case Kind::CtrlRight:
      return Action::WordRight;
    case Kind::CtrlEnd:
      return Action::DeleteToEnd;
    case Kind::CtrlBreak:
      return Action::Break;
    case Kind::Up:
    case Kind::Down:
    case Kind::PgUp:
    case Kind::PgDn:
    case Kind::CtrlHome:
    case Kind::CtrlPgUp:
    case Kind::CtrlPgDn:
    case Kind::ShiftTab:
    case Kind::CtrlPrtSc:
    case Kind::BellOnly:
    case Kind::Unencodable:
      return Action::Bell;
    case Kind::Function:
    case Kind::Ignored:
      return Action::Nothing;
  }
  return Action::Nothing;
}

// The keys that move the cursor, or clear from it, leave insert mode.
bool endsInsert(Action action) {
  switch (action) {
    case Action::Stay:
    case Action::Left:
    case Action::Right:
    case Action::Home:
    case Action::End:
    case Action::WordLeft:
    case Action::WordRight:
    case Action::DeleteToEnd:
    case Action::ClearLine:
      return true;
    default:
      return false;
  }
}

bool isWordChar(char c) {
  return isAsciiAlnum(static_cast<std::uint8_t>(c));
}

}  // namespace

LineEditor::LineEditor(Screen& screen, bool shown) : screen_(screen), shown_(shown) {
  if (!shown_) return;
  // A prompt that ended in column 80 leaves the cursor past the row: the line starts on the
  // next row, which may need a scroll first.
  if (screen_.cursorColumn() > Screen::kColumns) {
    screen_.putChar(' ');
    screen_.place(screen_.cursorRow(), 1);
  }
  origin_ = (screen_.cursorRow() - 1) * kColumns + (screen_.cursorColumn() - 1);
  originScrolls_ = screen_.scrolls();
}

std::uint8_t LineEditor::charAt(std::size_t index) const {
  return index < line_.size() ? static_cast<std::uint8_t>(line_[index]) : ' ';
}

void LineEditor::placeAt(std::size_t index) {
  const long shift = static_cast<long>(screen_.scrolls() - originScrolls_) * kColumns;
  const long cell = origin_ + static_cast<long>(index) - shift;
  const int row = std::clamp(static_cast<int>(cell / kColumns) + 1, 1, Screen::kRows);
  const int column = static_cast<int>(cell % kColumns) + 1;
  if (column == 1 && index > 0) {
    // The cell starts a row: reach it by writing its character from column 81 of the row
    // above, so that a line end past the window's bottom scrolls it into view.
    screen_.place(row - 1, Screen::kColumns + 1);
    screen_.putChar(charAt(index));
    screen_.place(screen_.cursorRow(), 1);
  } else {
    screen_.place(row, column);
  }
}

void LineEditor::redraw(std::size_t from, std::size_t oldLength) {
  if (!shown_) return;
  placeAt(from);
  for (std::size_t i = from; i < line_.size(); ++i) screen_.putChar(charAt(i));
  for (std::size_t i = line_.size(); i < oldLength; ++i) screen_.putChar(' ');
  placeAt(cursor_);
}

void LineEditor::moveTo(std::size_t index) {
  cursor_ = index;
  if (shown_) placeAt(cursor_);
}

void LineEditor::type(std::string_view chars) {
  const std::size_t oldLength = line_.size();
  const std::size_t newLength =
      insert_ ? oldLength + chars.size() : std::max(oldLength, cursor_ + chars.size());
  if (newLength > kMaxLength) {
    bell();
    return;
  }
  const std::size_t from = cursor_;
  if (insert_) {
    line_.insert(cursor_, chars);
  } else {
    line_.replace(cursor_, std::min(chars.size(), oldLength - cursor_), chars);
  }
  cursor_ += chars.size();
  redraw(from, oldLength);
}

void LineEditor::placeBatch() {
  if (batch_.empty()) return;
  type(batch_);
  batch_.clear();
}

void LineEditor::finishAtEnd() {
  placeBatch();
  moveTo(line_.size());
}

// Decided by the editor's own actions: keys that only end insert mode (line feeds), which a
// fresh line is not in, then keys that type themselves, placed as they come whether batched or
// not, then Enter.
std::optional<LineEditor::PlainLine> LineEditor::plainLine(std::string_view keys) {
  const auto actionAt = [keys](std::size_t i) {
    return actionOf(Key::character(static_cast<std::uint8_t>(keys[i])));
  };
  std::size_t start = 0;
  while (start < keys.size() && actionAt(start) == Action::Stay) ++start;
  std::size_t end = start;
  while (end < keys.size() && actionAt(end) == Action::Type) ++end;
  if (end == keys.size() || actionAt(end) != Action::Enter || end - start > kMaxLength) {
    return std::nullopt;
  }
  return PlainLine{keys.substr(start, end - start), end + 1};
}

LineEditor::Outcome LineEditor::feed(Key key, bool moreWaiting) {
  const Action action = actionOf(key);
  if (action == Action::Type) {
    batch_.push_back(static_cast<char>(key.code));
    if (batch_.size() == kBatch || !moreWaiting) placeBatch();
    return Outcome::Editing;
  }
  placeBatch();
  if (endsInsert(action)) insert_ = false;
  switch (action) {
    case Action::Enter:
      return Outcome::Enter;
    case Action::Break:
      return Outcome::Break;
    case Action::Backspace:
      backspace();
      break;
    case Action::Delete:
      deleteUnderCursor();
      break;
    case Action::Tab:
      type(std::string(8 - cursor_ % 8, ' '));
      break;
    case Action::SwitchInsert:
      insert_ = !insert_;
      break;
    case Action::SwitchKeyLabels:
      screen_.setKeyLabels(!screen_.keyLabels());
      break;
    case Action::ClearLine:
      clearLine();
      break;
    case Action::Left:
      if (cursor_ > 0) moveTo(cursor_ - 1);
      break;
    case Action::Right:
      right();
      break;
    case Action::Home:
      moveTo(0);
      break;
    case Action::End:
      moveTo(line_.size());
      break;
    case Action::WordLeft:
      wordLeft();
      break;
    case Action::WordRight:
      wordRight();
      break;
    case Action::DeleteToEnd:
      deleteToEnd();
      break;
    case Action::Bell:
      bell();
      break;
    case Action::Type:
    case Action::Stay:
    case Action::Nothing:
      break;
  }
  return Outcome::Editing;
}

// Deletes before the cursor; at the start of the line, the character under it.
void LineEditor::backspace() {
  const std::size_t length = line_.size();
  if (cursor_ > 0) {
    --cursor_;
    line_.erase(cursor_, 1);
    redraw(cursor_, length);
  } else if (length > 0) {
    line_.erase(0, 1);
    redraw(0, length);
  }
}

void LineEditor::deleteUnderCursor() {
  const std::size_t length = line_.size();
  if (cursor_ < length) {
    line_.erase(cursor_, 1);
    redraw(cursor_, length);
  }
}

void LineEditor::clearLine() {
  const std::size_t length = line_.size();
  line_.clear();
  cursor_ = 0;
  redraw(0, length);
}

// At the end of the line Right types a blank.
void LineEditor::right() {
  if (cursor_ < line_.size()) {
    moveTo(cursor_ + 1);
  } else {
    type(" ");
  }
}

// To the start of this word, or of the one before.
void LineEditor::wordLeft() {
  std::size_t i = cursor_;
  while (i > 0 && !isWordChar(line_[i - 1])) --i;
  while (i > 0 && isWordChar(line_[i - 1])) --i;
  moveTo(i);
}

// To the start of the next word, or the end of the line.
void LineEditor::wordRight() {
  const std::size_t length = line_.size();
  std::size_t i = cursor_;
  while (i < length && isWordChar(line_[i])) ++i;
  while (i < length && !isWordChar(line_[i])) ++i;
  moveTo(i);
}

void LineEditor::deleteToEnd() {
  const std::size_t length = line_.size();
  line_.erase(cursor_);
  redraw(cursor_, length);
}

}  // namespace console
