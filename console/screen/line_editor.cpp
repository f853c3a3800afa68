#include "console/screen/line_editor.h"

#include <algorithm>
#include <utility>

namespace console {

namespace {

constexpr long kColumns = Screen::kColumns;

bool isWordChar(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool isTypedChar(std::uint8_t c) {
  if (c >= 32) return true;
  switch (c) {
    case 1:
    case 4:
    case 15:
    case 16:
    case 17:
    case 19:
    case 22:
    case 23:
    case 24:
    case 25:
    case 26:
      return true;
    default:
      return false;
  }
}

}  // namespace

LineEditor::LineEditor(Screen& screen, bool shown) : screen_(screen), shown_(shown) {
  if (!shown_) return;
  // A prompt that ended in column 80 leaves the cursor past the row: the line starts on the
  // next row, which may need a scroll first.
  if (screen_.cursorColumn > Screen::kColumns) {
    screen_.putChar(' ');
    screen_.place(screen_.cursorRow, 1);
  }
  origin_ = (screen_.cursorRow - 1) * kColumns + (screen_.cursorColumn - 1);
  originScrolls_ = screen_.scrolls;
}

std::uint8_t LineEditor::charAt(std::size_t index) const {
  return index < line_.size() ? static_cast<std::uint8_t>(line_[index]) : ' ';
}

void LineEditor::placeAt(std::size_t index) {
  const long shift = static_cast<long>(screen_.scrolls - originScrolls_) * kColumns;
  const long cell = origin_ + static_cast<long>(index) - shift;
  const int row = std::clamp(static_cast<int>(cell / kColumns) + 1, 1, Screen::kRows);
  const int column = static_cast<int>(cell % kColumns) + 1;
  if (column == 1 && index > 0) {
    // The cell starts a row: reach it by writing its character from column 81 of the row
    // above, so that a line end past the window's bottom scrolls it into view.
    screen_.place(row - 1, Screen::kColumns + 1);
    screen_.putChar(charAt(index));
    screen_.place(screen_.cursorRow, 1);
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

LineEditor::Outcome LineEditor::feed(Key key, bool moreWaiting) {
  using Kind = Key::Kind;
  if (key.kind == Kind::Char && isTypedChar(key.code)) {
    batch_.push_back(static_cast<char>(key.code));
    if (batch_.size() == kBatch || !moreWaiting) placeBatch();
    return Outcome::Editing;
  }
  placeBatch();

  // Keys with a character code that edit are the same as the PC's named keys.
  Kind kind = key.kind;
  if (kind == Kind::Char) {
    switch (key.code) {
      case 2:
        kind = Kind::CtrlLeft;
        break;
      case 3:
        return Outcome::Break;
      case 5:
        kind = Kind::CtrlEnd;
        break;
      case 6:
        kind = Kind::CtrlRight;
        break;
      case 11:
        kind = Kind::Home;
        break;
      case 13:
        return Outcome::Enter;
      case 14:
        kind = Kind::End;
        break;
      case 18:
        kind = Kind::Insert;
        break;
      case 28:
        kind = Kind::Right;
        break;
      case 29:
        kind = Kind::Left;
        break;
      default:
        break;
    }
  }

  const std::size_t length = line_.size();
  switch (kind) {
    case Kind::Char:
      switch (key.code) {
        case 8:  // Backspace
          if (cursor_ > 0) {
            --cursor_;
            line_.erase(cursor_, 1);
            redraw(cursor_, length);
          } else if (length > 0) {
            line_.erase(0, 1);
            redraw(0, length);
          }
          break;
        case 9:  // Tab
          type(std::string(8 - cursor_ % 8, ' '));
          break;
        case 10:
          insert_ = false;
          break;
        case 20:  // Ctrl-T
          screen_.setKeyLabels(!screen_.keyLabels);
          break;
        case 21:
        case 27:  // Esc
          insert_ = false;
          line_.clear();
          cursor_ = 0;
          redraw(0, length);
          break;
        default:  // 0, 7, 12, 30, 31
          bell();
          break;
      }
      break;
    case Kind::Delete:
      if (cursor_ < length) {
        line_.erase(cursor_, 1);
        redraw(cursor_, length);
      }
      break;
    case Kind::Insert:
      insert_ = !insert_;
      break;
    case Kind::Left:
      insert_ = false;
      if (cursor_ > 0) moveTo(cursor_ - 1);
      break;
    case Kind::Right:
      insert_ = false;
      if (cursor_ < length) {
        moveTo(cursor_ + 1);
      } else {
        type(" ");
      }
      break;
    case Kind::Home:
      insert_ = false;
      moveTo(0);
      break;
    case Kind::End:
      insert_ = false;
      moveTo(length);
      break;
    case Kind::CtrlLeft: {
      insert_ = false;
      std::size_t i = cursor_;
      while (i > 0 && !isWordChar(line_[i - 1])) --i;
      while (i > 0 && isWordChar(line_[i - 1])) --i;
      moveTo(i);
      break;
    }
    case Kind::CtrlRight: {
      insert_ = false;
      std::size_t i = cursor_;
      while (i < length && isWordChar(line_[i])) ++i;
      while (i < length && !isWordChar(line_[i])) ++i;
      moveTo(i);
      break;
    }
    case Kind::CtrlEnd:
      insert_ = false;
      line_.erase(cursor_);
      redraw(cursor_, length);
      break;
    case Kind::CtrlBreak:
      return Outcome::Break;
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
      bell();
      break;
    case Kind::Function:
    case Kind::Ignored:
      break;
  }
  return Outcome::Editing;
}

}  // namespace console
