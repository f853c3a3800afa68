#include "console/terminal/renderer.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <utility>

#include "console/terminal/cp437.h"

// Every control sequence the renderer sends is in the list of sequences.h, with what it does.

namespace console {

namespace {

constexpr Cell kBlank{};
constexpr Screen::Row kBlankRow{};
constexpr int kWindowRows = Screen::kWindowBottom;

bool isBlank(const Cell& cell) {
  return cell.ch == ' ' || cell.ch == 0;
}

// n >= 0: rows, columns and counts.
void appendNumber(std::string& out, int n) {
  if (n >= 10) appendNumber(out, n / 10);
  out += static_cast<char>('0' + n % 10);
}

int digitCount(int n) {
  int count = 1;
  for (; n >= 10; n /= 10) ++count;
  return count;
}

// CSI n X with n left out when it is 1.
std::string csiCount(int n, char final) {
  std::string s = "\x1b[";
  if (n != 1) appendNumber(s, n);
  s += final;
  return s;
}

void appendCursorPosition(std::string& out, int row, int column) {
  out += "\x1b[";
  if (row != 1 || column != 1) appendNumber(out, row);
  if (column != 1) {
    out += ';';
    appendNumber(out, column);
  }
  out += 'H';
}

std::size_t cursorPositionLength(int row, int column) {
  int length = 3;
  if (row != 1 || column != 1) length += digitCount(row);
  if (column != 1) length += 1 + digitCount(column);
  return static_cast<std::size_t>(length);
}

void keepShorter(std::string& best, std::string candidate) {
  if (candidate.size() < best.size()) best = std::move(candidate);
}

}  // namespace

Renderer::Renderer(TerminalTraits traits, int cursorRow, int cursorColumn)
    : traits_(std::move(traits)), row_(cursorRow), column_(cursorRow > 0 ? cursorColumn : 0) {
  for (auto& row : front_) row.fill(kBlank);
  // The end of the restore sequence, built once for each case: the sequence is built again
  // after every step.
  const std::string shape =
      traits_.cursorStyle == CursorStyleForm::LinuxConsole
          ? "\x1b[?0c"
          : "\x1b[" +
                (traits_.cursorStyleBack.empty() ? std::string(1, traits_.defaultCursorStyle)
                                                 : traits_.cursorStyleBack) +
                " q";
  std::string modes;
  if (traits_.mouseReports) modes += "\x1b[?1006l\x1b[?1000l";
  if (traits_.bracketedPaste) modes += "\x1b[?2004l";
  for (std::size_t i = 0; i < restoreTails_.size(); ++i) {
    restoreTails_[i] = ((i & 1) ? shape : "") + ((i & 2) ? modes : "") + "\x1b[?25h";
  }
  // Until the first drawing a signal's end only shows the cursor again, where it stands.
  LeaveState::Settings& leave = leave_.settings;
  setLeavePart(leave.tail, leave.tailLength, restoreTails_[0]);
  leave.utf8 = traits_.utf8;
}

std::string_view Renderer::glyph(std::uint8_t byte) const {
  return cellGlyph(byte, traits_.utf8);
}

void Renderer::invalidate() {
  frontValid_ = false;
  frontKnown_ = false;
  row_ = column_ = 0;
  cursorVisible_ = true;
  shapeSent_ = CursorShape::Hidden;
  coloursSet_ = false;
  modesSet_ = false;
  regionBottom_ = -1;
}

std::string Renderer::restoreSequence() const {
  std::string s;
  appendRestoreSequence(s);
  return s;
}

void Renderer::appendRestoreSequence(std::string& s) const {
  if (regionBottom_ != 0)
    s += "\x1b"
         "7\x1b[r\x1b"
         "8";
  appendRestoreHead(s);
  s += restoreTails_[(shapeSent_ != CursorShape::Hidden ? 1u : 0u) | (modesSet_ ? 2u : 0u)];
}

// The colours given back.
void Renderer::appendRestoreHead(std::string& s) const {
  if (!coloursSet_) return;
  s += "\x1b[0m";
  if (!traits_.cursorColourBack.empty()) {
    s += "\x1b]12;" + traits_.cursorColourBack + "\a";
  } else if (!traits_.foregroundBack.empty()) {
    s += "\x1b]10;" + traits_.foregroundBack + "\a";
  }
}

void Renderer::appendLeaveSequence(std::string& s) const {
  const std::size_t at = s.size();
  s.resize(at + LeaveState::kCapacity);
  s.resize(at + formatLeave(leave_, true, s.data() + at));
}

std::uint32_t Renderer::takeLeaveChanges() {
  return std::exchange(leaveChanges_, 0);
}

void Renderer::captureRow(int row, LeaveState::TextRow& into) const {
  const int gridRow = top_ + row - 1;
  const auto& cells = front_[static_cast<std::size_t>(gridRow - 1)];
  const auto columns = static_cast<std::size_t>(visibleColumns_);
  const auto left = static_cast<std::size_t>(left_ - 1);
  for (std::size_t c = 0; c < columns; ++c) into[c] = cells[left + c].ch;
  std::fill(into.begin() + static_cast<std::ptrdiff_t>(columns), into.end(), std::uint8_t{0});
  if (gridRow != Screen::kRows || !labels_) return;
  // What still shows of the key-label line; text a report wrote over it stays.
  for (std::size_t c = 0; c < columns; ++c) {
    const auto label = static_cast<std::uint8_t>(kKeyLabelLine[left + c]);
    if (into[c] == label) into[c] = 0;
  }
}

LeaveState Renderer::freshLeaveState() const {
  LeaveState fresh{};
  fresh.settings = leave_.settings;
  for (int r = 1; r <= visibleRows_; ++r) {
    captureRow(r, fresh.text[static_cast<std::size_t>(r - 1)]);
  }
  return fresh;
}

// After a drawing: the rows it changed, or all of them, taken into the leave state, and the
// settings brought up to date.
void Renderer::updateLeave(bool labels, bool everyRow) {
  std::uint32_t rows = std::exchange(changedRows_, 0);
  const int labelRow = Screen::kRows - top_ + 1;  // the terminal row that shows row 25
  if (labels != labels_ && labelRow <= visibleRows_) rows |= 1u << (labelRow - 1);
  labels_ = labels;
  if (everyRow) rows = kLeaveRows;
  rows &= (1u << visibleRows_) - 1;
  for (std::uint32_t left = rows; left != 0; left &= left - 1) {
    const int r = std::countr_zero(left);
    captureRow(r + 1, leave_.text[static_cast<std::size_t>(r)]);
  }

  LeaveState::Settings& s = leave_.settings;
  const int modes =
      (coloursSet_ ? 1 : 0) | (shapeSent_ != CursorShape::Hidden ? 2 : 0) | (modesSet_ ? 4 : 0);
  bool changed = modes != leaveModes_;
  if (changed) {
    leaveModes_ = modes;
    // The margins of the step before may still be in force when a handler sends this: the
    // whole screen is given back in any case.
    std::string head = "\0337\033[r\0338";  // ESC 7, CSI r, ESC 8
    appendRestoreHead(head);
    setLeavePart(s.head, s.headLength, head);
    setLeavePart(s.tail, s.tailLength, restoreTails_[static_cast<std::size_t>(modes >> 1)]);
  }
  auto set = [&changed](auto& field, auto value) {
    if (field == value) return;
    field = value;
    changed = true;
  };
  set(s.rows, static_cast<std::uint8_t>(visibleRows_));
  set(s.columns, static_cast<std::uint8_t>(visibleColumns_));
  set(s.terminalRows, static_cast<std::uint8_t>(std::min(size_.rows, 255)));
  set(s.terminalColumns, static_cast<std::uint8_t>(std::min(size_.columns, 255)));
  set(s.cursorRow, static_cast<std::uint8_t>(frontValid_ && row_ > 0 ? row_ : 0));
  set(s.repaint, frontKnown_);
  leaveChanges_ |= rows | (changed ? kLeaveSettingsChanged : 0);
}

void Renderer::fullClear(std::string& out) {
  out += "\x1b[H\x1b[2J";
  moved_ = true;
  row_ = column_ = 1;
  for (auto& row : front_) row.fill(kBlank);
  unpainted_.fill(!traits_.backgroundErase);
  frontValid_ = true;
  frontKnown_ = true;
}

void Renderer::setRegion(int bottom, std::string& out) {
  if (bottom == 0) {
    out += "\x1b[r";
  } else {
    out += "\x1b[1;";
    appendNumber(out, bottom);
    out += 'r';
  }
  regionBottom_ = bottom;
  moved_ = true;
  row_ = column_ = 1;  // setting the margins homes the cursor
}

// Scrolls the part of the text window that the terminal shows, by the terminal itself.
void Renderer::scroll(int count, std::string& out) {
  if (top_ > kWindowRows) return;
  const int shown = std::min(kWindowRows, top_ + visibleRows_ - 1) - top_ + 1;
  if (shown < 2) return;  // a single row is cheaper to draw again
  count = std::min(count, shown);
  const int bottom = shown == size_.rows ? 0 : shown;
  if (regionBottom_ != bottom) setRegion(bottom, out);
  moveTo(shown, column_ > 0 ? column_ : 1, out);
  out.append(static_cast<std::size_t>(count), '\n');
  for (int i = 0; i < shown; ++i) {
    const auto at = static_cast<std::size_t>(top_ - 1 + i);
    if (i + count < shown) {
      front_[at] = front_[at + static_cast<std::size_t>(count)];
      unpainted_[at] = unpainted_[at + static_cast<std::size_t>(count)];
    } else {
      front_[at].fill(kBlank);
      unpainted_[at] = !traits_.backgroundErase;
    }
  }
}

std::string_view cellGlyph(std::uint8_t byte, bool utf8) {
  static constexpr std::string_view kPrintable =
      " !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`"
      "abcdefghijklmnopqrstuvwxyz{|}~";
  if (byte >= 32 && byte < 127) return kPrintable.substr(byte - 32u, 1);
  if (byte == 0) return " ";
  return utf8 ? cp437Glyph(byte) : std::string_view("?");
}

void appendCursorMove(const CursorMove& move, std::span<const Cell> shownRow, bool utf8,
                      std::string& out) {
  const int row = move.toRow;
  const int column = move.toColumn;
  const int fromRow = move.fromRow;
  const int fromColumn = move.fromColumn;
  if (row == fromRow && column == fromColumn) return;
  // A step or three back on the row, as an echo takes: the backspaces beat every other move
  // below (each of those takes four bytes, or one more than the column), and are the cheapest
  // to find.
  if (row == fromRow && column < fromColumn && fromColumn - column <= 3 &&
      column > fromColumn - column) {
    out.append(static_cast<std::size_t>(fromColumn - column), '\b');
    return;
  }
  std::string best;  // the shortest move relative to the cursor; empty: none
  if (fromRow > 0) {
    std::string vertical;
    bool canMove = true;
    if (row != fromRow) {
      // CUD stops at the bottom margin and LF scrolls there: no move down across it. CUU stops
      // at the top margin, which is row 1, or from below the region at the screen's top: any
      // move up is exact. With the margins unknown, only a position is.
      const int bottom = move.regionBottom;
      canMove = bottom == 0 || (bottom > 0 && !(fromRow <= bottom && row > bottom));
      if (row > fromRow) {
        const int n = row - fromRow;
        vertical = n <= 3 ? std::string(static_cast<std::size_t>(n), '\n') : csiCount(n, 'B');
      } else {
        vertical = csiCount(fromRow - row, 'A');
      }
    }
    if (canMove) {
      // Rewriting the cells the terminal already shows is a move too. It takes a byte a cell
      // at least, so it is only built when it can be the shorter.
      auto keepRewrite = [&](std::string& shortest, std::string_view prefix, int from) {
        if (prefix.size() + static_cast<std::size_t>(column - from) >= shortest.size()) return;
        std::string s(prefix);
        for (int c = from; c < column; ++c) {
          s += cellGlyph(shownRow[static_cast<std::size_t>(c - 1)].ch, utf8);
        }
        keepShorter(shortest, std::move(s));
      };
      std::string horizontal = "\r";
      if (column != 1) {
        horizontal += csiCount(column - 1, 'C');
        keepRewrite(horizontal, "\r", 1);
        keepShorter(horizontal, csiCount(column, 'G'));
      }
      if (fromColumn > 0) {
        if (column == fromColumn) {
          horizontal.clear();
        } else if (column < fromColumn) {
          const int n = fromColumn - column;
          keepShorter(horizontal,
                      n <= 4 ? std::string(static_cast<std::size_t>(n), '\b') : csiCount(n, 'D'));
        } else {
          keepShorter(horizontal, csiCount(column - fromColumn, 'C'));
          keepRewrite(horizontal, "", fromColumn);
        }
      }
      best = vertical + horizontal;
    }
  }
  // The cursor position, unless a relative move is shorter. Near the left the position of
  // column 1 with the cells before the target written again can be shorter still: CSI r H and
  // one cell instead of CSI r;2 H, or on row 1 CSI H and up to two.
  const std::size_t position = cursorPositionLength(row, column);
  const std::size_t shortest = best.empty() ? position : std::min(best.size(), position);
  if (column > 1 &&
      cursorPositionLength(row, 1) + static_cast<std::size_t>(column - 1) < shortest) {
    std::string s;
    appendCursorPosition(s, row, 1);
    for (int c = 1; c < column; ++c)
      s += cellGlyph(shownRow[static_cast<std::size_t>(c - 1)].ch, utf8);
    if (s.size() < shortest) {
      out += s;
      return;
    }
  }
  if (shortest < position) {
    out += best;
  } else {
    appendCursorPosition(out, row, column);
  }
}

void Renderer::moveTo(int row, int column, std::string& out) {
  if (row == row_ && column == column_) return;
  const auto shown = std::span<const Cell>(front_[static_cast<std::size_t>(row + top_ - 2)])
                         .subspan(static_cast<std::size_t>(left_ - 1));
  appendCursorMove({row_, column_, row, column, regionBottom_}, shown, traits_.utf8, out);
  moved_ = true;
  row_ = row;
  column_ = column;
}

void Renderer::print(const Cell& cell, int gridRow, int gridColumn, std::string& out) {
  out += glyph(cell.ch);
  printed_ = true;
  front_[static_cast<std::size_t>(gridRow - 1)][static_cast<std::size_t>(gridColumn - 1)] = cell;
  ++column_;
  if (column_ > size_.columns) column_ = 0;  // the terminal now waits to wrap
}

void Renderer::drawRow(const Screen& screen, int gridRow, std::string& out) {
  const auto& back = screen.rowAt(gridRow);
  auto& front = front_[static_cast<std::size_t>(gridRow - 1)];
  const int first = left_;
  const int last = left_ + visibleColumns_ - 1;
  auto at = [](const Screen::Row& row, int column) -> const Cell& {
    return row[static_cast<std::size_t>(column - 1)];
  };

  const bool unpainted = unpainted_[static_cast<std::size_t>(gridRow - 1)];
  unpainted_[static_cast<std::size_t>(gridRow - 1)] = false;

  // Cells `from` to `to` hold the changes; outside them the terminal shows the row already.
  int from = first;
  int to = last;
  if (!unpainted) {
    while (from <= last && at(back, from) == at(front, from)) ++from;
    if (from > last) return;
    while (at(back, to) == at(front, to)) --to;
  }

  // From `blankFrom` on, the row is blank: erase it in one go when that beats drawing blanks.
  // Only a row whose last change is a blank can gain.
  int blankFrom = last + 1;
  int changedAfter = 0;
  if (traits_.backgroundErase && isBlank(at(back, to))) {
    while (blankFrom > first && isBlank(at(back, blankFrom - 1))) --blankFrom;
    for (int c = std::max(blankFrom, from); c <= to; ++c) {
      changedAfter += at(back, c) != at(front, c);
    }
  }
  const bool erase = changedAfter >= 2;
  const int drawUpTo = erase ? blankFrom - 1 : to;

  const int terminalRow = gridRow - top_ + 1;
  changedRows_ |= 1u << (terminalRow - 1);
  for (int c = from; c <= drawUpTo; ++c) {
    if (!unpainted && at(back, c) == at(front, c)) continue;
    moveTo(terminalRow, c - left_ + 1, out);
    print(at(back, c), gridRow, c, out);
  }
  if (erase) {
    moveTo(terminalRow, blankFrom - left_ + 1, out);
    out += "\x1b[K";
    printed_ = true;
    for (int c = blankFrom; c <= last; ++c) front[static_cast<std::size_t>(c - 1)] = at(back, c);
  }
}

void Renderer::render(const Screen& screen, TerminalSize size, std::string& out) {
  draw(screen, size, screen.cursorShape(), CursorUse::Show, out);
}

void Renderer::finish(const Screen& screen, TerminalSize size, std::string& out) {
  std::string drawing;
  draw(screen, size, CursorShape::Underline, CursorUse::PlaceOnly, drawing);
  const bool windowBlank = std::all_of(screen.rows().begin(), screen.rows().begin() + kWindowRows,
                                       [](const Screen::Row& row) { return row == kBlankRow; });
  const std::string& tail =
      restoreTails_[(shapeSent_ != CursorShape::Hidden ? 1u : 0u) | (modesSet_ ? 2u : 0u)];
  if (windowBlank || !frontKnown_) {
    out += drawing;
    out += restoreSequence();
    // An end on the cleared screen leaves nothing to keep: the whole terminal in its own
    // colours, for what the shell writes next (a light terminal's own background, and a cursor
    // drawn in its foreground seen on it).
    if (windowBlank) out += "\x1b[2J";
  } else {
    // Text that is left stays where it stands, written again in the terminal's own colours
    // instead of drawn in the program's, and the key-label line goes: the shell's next lines
    // are not in a black box. The margins go first: the drawing was not sent.
    out += "\x1b[r";
    appendRestoreHead(out);
    const std::size_t at = out.size();
    out.resize(at + LeaveState::kRepaintCapacity);
    out.resize(at + formatRepaint(freshLeaveState(), out.data() + at));
    appendCursorPosition(out, screen.cursorRow() - top_ + 1,
                         std::min(screen.cursorColumn(), Screen::kColumns) - left_ + 1);
    out += tail;
  }
  shapeSent_ = CursorShape::Hidden;
  coloursSet_ = false;
  modesSet_ = false;
  regionBottom_ = 0;
  cursorVisible_ = true;
}

void Renderer::draw(const Screen& screen, TerminalSize size, CursorShape shape, CursorUse use,
                    std::string& out) {
  const bool keepShape = use == CursorUse::PlaceOnly;
  if (size.rows <= 0 || size.columns <= 0) size = TerminalSize{24, 80};
  const int visibleRows = std::min(Screen::kRows, size.rows);
  const int visibleColumns = std::min(Screen::kColumns, size.columns);
  const int cursorColumn = std::min(screen.cursorColumn(), Screen::kColumns);
  int top = screen.cursorRow() > visibleRows ? screen.cursorRow() - visibleRows + 1 : 1;
  // On fewer rows than 25 the key-label line, once asked for, is held at the bottom whenever
  // the cursor's row fits above it.
  if (screen.keyLabels() && screen.cursorRow() >= Screen::kRows - visibleRows + 1) {
    top = Screen::kRows - visibleRows + 1;
  }
  const int left = cursorColumn > visibleColumns ? cursorColumn - visibleColumns + 1 : 1;

  const bool resized = !(size == size_);
  const bool full =
      !frontValid_ || screen.clears() != clears_ || resized || top != top_ || left != left_;
  if (resized && regionBottom_ != 0) regionBottom_ = -1;
  size_ = size;
  top_ = top;
  left_ = left;
  visibleRows_ = visibleRows;
  visibleColumns_ = visibleColumns;

  std::string body;
  moved_ = false;
  printed_ = false;
  if (full) {
    fullClear(body);
  } else if (screen.scrolls() != scrolls_) {
    scroll(static_cast<int>(std::min<std::uint64_t>(screen.scrolls() - scrolls_, Screen::kRows)),
           body);
  }
  const bool scrolled = screen.scrolls() != scrolls_;
  clears_ = screen.clears();
  scrolls_ = screen.scrolls();
  for (int r = top; r < top + visibleRows; ++r) {
    // A row that has not changed since it was drawn is on the terminal as it stands.
    const auto index = static_cast<std::size_t>(r - 1);
    if (!full && screen.rowChanges(r) == drawnChanges_[index]) continue;
    drawRow(screen, r, body);
    drawnChanges_[index] = screen.rowChanges(r);
  }
  // Printing that goes on from where the cursor stands and ends where it is wanted needs no
  // hiding; printing anywhere else does.
  const bool jumped = moved_;
  if (!body.empty() && !coloursSet_) {
    if (!traits_.cursorColourBack.empty()) {
      body.insert(0, "\x1b[0;37;40m\x1b]12;7\a");
    } else if (!traits_.foregroundBack.empty()) {
      body.insert(0, "\x1b[0;37;40m\x1b]10;rgb:c0c0/c0c0/c0c0\a");
    } else {
      body.insert(0, "\x1b[0;37;40m");
    }
    coloursSet_ = true;
  }

  std::string tail;
  const bool show = shape != CursorShape::Hidden;
  if (show) {
    moved_ = false;
    moveTo(screen.cursorRow() - top + 1, cursorColumn - left + 1, tail);
    if (!keepShape && shapeSent_ != shape && traits_.cursorStyle != CursorStyleForm::None) {
      const bool underline = shape == CursorShape::Underline;
      if (traits_.cursorStyle == CursorStyleForm::LinuxConsole) {
        tail += underline ? "\x1b[?2c" : "\x1b[?4c";
      } else {
        tail += underline ? "\x1b[3 q" : "\x1b[1 q";
      }
      shapeSent_ = shape;
    }
  }
  const bool hide = cursorVisible_ && (!show || (printed_ && (jumped || moved_)));
  if (hide) {
    out += "\x1b[?25l";
    cursorVisible_ = false;
  }
  if (!modesSet_ && !keepShape) {
    if (traits_.bracketedPaste) out += "\x1b[?2004h";
    if (traits_.mouseReports) out += "\x1b[?1000h\x1b[?1006h";
    modesSet_ = true;  // with nothing to set, nothing is turned off
  }
  out += body;
  out += tail;
  if (show && !cursorVisible_ && !keepShape) {
    out += "\x1b[?25h";
    cursorVisible_ = true;
  }
  updateLeave(screen.keyLabels(), full || scrolled);
}

}  // namespace console
