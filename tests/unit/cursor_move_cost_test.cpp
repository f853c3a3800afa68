// The bytes of a cursor move against the cheapest move a brute-force search finds. The search
// knows the terminal's rules, not the renderer's: it tries every form the renderer may send
// (CUP, CUU/CUD/CUF/CUB with counts, CHA, BS, CR, LF and rewriting the cells the target row
// shows) in every combination, and the renderer's move must reach the target in as few bytes.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "console/screen/screen.h"
#include "console/terminal/cp437.h"
#include "console/terminal/renderer.h"

namespace console {
namespace {

constexpr int kRows = Screen::kRows;
constexpr int kColumns = Screen::kColumns;
constexpr int kNever = 1 << 20;  // no sequence of moves gets there

int digits(int n) {
  return n >= 100 ? 3 : n >= 10 ? 2 : 1;
}
// CSI n X, the count left out when it is 1.
int countedLength(int n) {
  return n == 1 ? 3 : 3 + digits(n);
}
// CSI H, CSI r H or CSI r;c H.
int positionLength(int row, int column) {
  if (column != 1) return 4 + digits(row) + digits(column);
  return row == 1 ? 3 : 3 + digits(row);
}

// What the terminal shows for a cell, written independently of the renderer's own table.
std::string glyphOf(std::uint8_t ch, bool utf8) {
  if (ch == 0) return " ";
  if (ch >= 32 && ch < 127) return std::string(1, static_cast<char>(ch));
  return utf8 ? std::string(cp437Glyph(ch)) : "?";
}

// The scroll region: rows 1 to `bottom` (0: the whole screen), or not known at all (-1), when
// a relative vertical move may end anywhere.
struct Margins {
  int bottom;
  int last() const { return bottom == 0 ? kRows : bottom; }
};

// The fewest bytes between places 0..N (0: unknown, a place only to start from).
template <int N>
class Table {
 public:
  Table() { cells_.fill(kNever); }
  int& at(int from, int to) { return cells_[static_cast<std::size_t>(from * (N + 1) + to)]; }
  int at(int from, int to) const { return cells_[static_cast<std::size_t>(from * (N + 1) + to)]; }
  void keep(int from, int to, int bytes) { at(from, to) = std::min(at(from, to), bytes); }
  // Every combination of the single moves.
  void closeOver() {
    for (int k = 1; k <= N; ++k) {
      for (int i = 0; i <= N; ++i) {
        for (int j = 1; j <= N; ++j) keep(i, j, at(i, k) + at(k, j));
      }
    }
  }

 private:
  std::array<int, static_cast<std::size_t>((N + 1) * (N + 1))> cells_;
};

// The fewest bytes from row to row by relative moves alone; row 0 (unknown) gets nowhere. A
// move that would be stopped by a margin or scroll the region is not a move. CUU stops at the
// top margin, row 1, or from below the region at the screen's top: nothing stops a move up.
Table<kRows> rowMoves(Margins margins) {
  Table<kRows> d;
  for (int r = 1; r <= kRows; ++r) d.at(r, r) = 0;
  if (margins.bottom < 0) return d;
  const int bottom = margins.last();
  for (int r = 1; r <= kRows; ++r) {
    const int lowest = r <= bottom ? bottom : kRows;  // CUD stops at the bottom margin
    for (int to = r + 1; to <= lowest; ++to) d.keep(r, to, countedLength(to - r));
    if (r != bottom && r < kRows) d.keep(r, r + 1, 1);  // LF
    for (int to = r - 1; to >= 1; --to) d.keep(r, to, countedLength(r - to));
  }
  d.closeOver();
  return d;
}

// The fewest bytes from column to column on the target row; column 0 is unknown (also after
// printing in the last column). Rewriting shown cells moves right by one cell per glyph.
Table<kColumns> columnMoves(std::span<const Cell> shown, bool utf8) {
  Table<kColumns> d;
  for (int c = 1; c <= kColumns; ++c) d.at(c, c) = 0;
  for (int from = 0; from <= kColumns; ++from) {
    for (int to = 1; to <= kColumns; ++to) {
      if (to == 1) d.keep(from, to, 1);     // CR
      d.keep(from, to, countedLength(to));  // CHA
      if (from == 0 || from == to) continue;
      if (to < from) {
        d.keep(from, to, std::min(from - to, countedLength(from - to)));  // BS, CUB
      } else {
        d.keep(from, to, countedLength(to - from));  // CUF
        int rewrite = 0;
        for (int c = from; c < to; ++c) {
          rewrite +=
              static_cast<int>(glyphOf(shown[static_cast<std::size_t>(c - 1)].ch, utf8).size());
        }
        d.keep(from, to, rewrite);
      }
    }
  }
  d.closeOver();
  return d;
}

// The cheapest move for every start and target, under one scroll region and one target row.
class Cheapest {
 public:
  Cheapest(Margins margins, std::span<const Cell> shown, bool utf8)
      : rows_(rowMoves(margins)), columns_(columnMoves(shown, utf8)) {
    // A cursor position first, then relative moves: the best for each target, from anywhere.
    for (int toRow = 1; toRow <= kRows; ++toRow) {
      std::array<int, kColumns + 1> viaColumn{};
      for (int c = 1; c <= kColumns; ++c) {
        int best = kNever;
        for (int r = 1; r <= kRows; ++r) {
          best = std::min(best, positionLength(r, c) + rows_.at(r, toRow));
        }
        viaColumn[static_cast<std::size_t>(c)] = best;
      }
      for (int toColumn = 1; toColumn <= kColumns; ++toColumn) {
        int best = kNever;
        for (int c = 1; c <= kColumns; ++c) {
          best = std::min(best, viaColumn[static_cast<std::size_t>(c)] + columns_.at(c, toColumn));
        }
        afterPosition_[cell(toRow, toColumn)] = best;
      }
    }
  }

  // The row part and the column part of a relative move are independent, but for rewriting,
  // which needs the target row: first the row, then the column.
  int bytes(const CursorMove& m) const {
    int best = afterPosition_[cell(m.toRow, m.toColumn)];
    if (m.fromRow > 0) {
      best = std::min(best, rows_.at(m.fromRow, m.toRow) + columns_.at(m.fromColumn, m.toColumn));
    }
    return best;
  }

 private:
  Table<kRows> rows_;
  Table<kColumns> columns_;
  static std::size_t cell(int row, int column) {
    return static_cast<std::size_t>((row - 1) * kColumns + column - 1);
  }
  // By target: a cursor position, then the cheapest relative moves.
  std::array<int, kRows * kColumns> afterPosition_{};
};

// Plays `bytes` on a terminal whose cursor stands at the move's start: where the cursor ends,
// or the first thing a terminal might do otherwise (a scroll, a margin that stops a move, a
// cell written over with something else, a sequence the move has no business sending).
std::string play(const CursorMove& m, std::string_view bytes, std::span<const Cell> shown,
                 bool utf8) {
  int row = m.fromRow, column = m.fromRow > 0 ? m.fromColumn : 0;
  const Margins margins{m.regionBottom};
  const auto vertical = [&](int to) -> std::string {
    if (row == 0 || margins.bottom < 0) return "a vertical move from an unknown place";
    const bool stopsAtBottom = row <= margins.last() && to > margins.last();
    if (to < 1 || to > kRows || stopsAtBottom) return "a vertical move stopped by a margin";
    row = to;
    return "";
  };
  for (std::size_t i = 0; i < bytes.size();) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (b == '\b') {
      if (column <= 1) return "a backspace from an unknown column or column 1";
      --column, ++i;
    } else if (b == '\r') {
      column = 1, ++i;
    } else if (b == '\n') {
      if (row == 0 || margins.bottom < 0 || row == margins.last())
        return "a line feed that may scroll";
      ++row, ++i;
    } else if (b == 0x1b && i + 1 < bytes.size() && bytes[i + 1] == '[') {
      std::size_t end = i + 2;
      while (end < bytes.size() &&
             (std::isdigit(static_cast<unsigned char>(bytes[end])) || bytes[end] == ';')) {
        ++end;
      }
      if (end == bytes.size()) return "a sequence cut short";
      const std::string params(bytes.substr(i + 2, end - i - 2));
      const char final = bytes[end];
      i = end + 1;
      const auto semicolon = params.find(';');
      const int n = params.empty() || semicolon == 0 ? 1 : std::stoi(params);
      if (params.starts_with('0') || (semicolon != std::string::npos && final != 'H')) {
        return "CSI " + params + final;
      }
      std::string error;
      switch (final) {
        case 'A':
          error = vertical(row - n);
          break;
        case 'B':
          error = vertical(row + n);
          break;
        case 'C':
          if (column == 0 || column + n > kColumns) return "a move right that may be stopped";
          column += n;
          break;
        case 'D':
          if (column == 0 || column - n < 1) return "a move left that may be stopped";
          column -= n;
          break;
        case 'G':
          column = n;
          break;
        case 'H':
          row = n;
          column = semicolon == std::string::npos ? 1 : std::stoi(params.substr(semicolon + 1));
          if (row > kRows || column > kColumns) return "a position off the screen";
          break;
        default:
          return "CSI " + params + final;
      }
      if (!error.empty()) return error;
    } else if (b >= 0x20) {
      if (row != m.toRow || column == 0) return "cells written over on a row of unknown content";
      const std::string want = glyphOf(shown[static_cast<std::size_t>(column - 1)].ch, utf8);
      if (bytes.substr(i, want.size()) != want) return "a cell written over with another glyph";
      i += want.size();
      // After the last column the terminal waits to wrap: where the cursor is, is not known.
      column = column == kColumns ? 0 : column + 1;
    } else {
      return "the control byte " + std::to_string(b);
    }
  }
  if (row != m.toRow || column != m.toColumn) {
    return "ended at " + std::to_string(row) + "," + std::to_string(column);
  }
  return "";
}

// A target row with glyphs of one and of three bytes, blanks and empty cells.
std::array<Cell, kColumns> shownRow() {
  std::array<Cell, kColumns> row{};
  const std::string text = "abcdefghij";
  for (int c = 1; c <= kColumns; ++c) {
    auto& cell = row[static_cast<std::size_t>(c - 1)];
    if (c <= 10) {
      cell.ch = static_cast<std::uint8_t>(text[static_cast<std::size_t>(c - 1)]);
    } else if (c == 11 || (c >= 31 && c <= 34)) {
      cell.ch = c == 11 ? 1 : 176;  // a smiley, shades
    } else if (c >= 41 && c <= 44) {
      cell.ch = 0;
    } else if (c > 60) {
      cell.ch = static_cast<std::uint8_t>('A' + c % 26);
    }
  }
  return row;
}

// The same row starting with glyphs of two and three bytes in UTF-8: on row 1 CSI H and the
// first cell is still shorter than CSI 1;2 H, and CSI H with both cells is longer than CSI 1;3 H.
std::array<Cell, kColumns> wideStartRow() {
  std::array<Cell, kColumns> row = shownRow();
  row[0].ch = 130;  // e acute
  row[1].ch = 176;  // a shade
  return row;
}

// Every start and target on a few rows, and every pair of rows for a few columns.
std::vector<CursorMove> movesFor(int regionBottom) {
  std::vector<CursorMove> moves;
  const std::pair<int, int> rowPairs[] = {{5, 5},   {5, 6},   {5, 8},   {5, 9},   {9, 5},
                                          {1, 1},   {25, 25}, {0, 12},  {24, 25}, {25, 24},
                                          {25, 20}, {19, 22}, {21, 18}, {12, 3},  {0, 1}};
  for (const auto& [fromRow, toRow] : rowPairs) {
    for (int fromColumn = 0; fromColumn <= kColumns; ++fromColumn) {
      for (int toColumn = 1; toColumn <= kColumns; ++toColumn) {
        moves.push_back({fromRow, fromColumn, toRow, toColumn, regionBottom});
      }
    }
  }
  const std::pair<int, int> columnPairs[] = {{1, 1},   {0, 1},  {0, 7},   {10, 10}, {10, 5},
                                             {10, 12}, {3, 1},  {80, 1},  {80, 80}, {0, 80},
                                             {40, 9},  {9, 40}, {12, 11}, {60, 55}};
  for (const auto& [fromColumn, toColumn] : columnPairs) {
    for (int fromRow = 0; fromRow <= kRows; ++fromRow) {
      for (int toRow = 1; toRow <= kRows; ++toRow) {
        moves.push_back({fromRow, fromColumn, toRow, toColumn, regionBottom});
      }
    }
  }
  return moves;
}

std::string describe(const CursorMove& m) {
  return "from " + std::to_string(m.fromRow) + "," + std::to_string(m.fromColumn) + " to " +
         std::to_string(m.toRow) + "," + std::to_string(m.toColumn) + ", region bottom " +
         std::to_string(m.regionBottom);
}

TEST(CursorMoveCost, NoMoveCheaperThanTheRenderers) {
  int failures = 0;
  for (const auto& shown : {shownRow(), wideStartRow()}) {
    for (const bool utf8 : {true, false}) {
      for (const int regionBottom : {0, -1, 24, 20}) {
        const Cheapest search({regionBottom}, shown, utf8);
        for (const CursorMove& m : movesFor(regionBottom)) {
          std::string out;
          appendCursorMove(m, shown, utf8, out);
          const std::string wrong = play(m, out, shown, utf8);
          const int bytes = static_cast<int>(out.size());
          const int cheapest = search.bytes(m);
          if (!wrong.empty() || bytes != cheapest) {
            ADD_FAILURE() << describe(m) << (shown[0].ch == 'a' ? "" : ", wide start")
                          << (utf8 ? ", UTF-8: " : ", 8-bit: ") << ::testing::PrintToString(out)
                          << ", " << bytes << " bytes, the cheapest " << cheapest
                          << (wrong.empty() ? "" : ": ") << wrong;
            if (++failures == 10) return;
          }
        }
      }
    }
  }
}

// The search's own anchors, counted by hand, so that the search is not the renderer's rule in
// another form.
TEST(CursorMoveCost, TheSearchFindsMovesCountedByHand) {
  const std::array<Cell, kColumns> shown = shownRow();
  const Cheapest cheapest({0}, shown, true);
  const Cheapest inRegion({20}, shown, true);
  const Cheapest eightBit({0}, shown, false);
  const Cheapest marginsUnknown({-1}, shown, true);
  const Cheapest wideStart({0}, wideStartRow(), true);
  const struct {
    const char* name;
    const Cheapest& search;
    CursorMove move;
    int bytes;
  } cases[] = {
      {"four back: four BS or CSI 4 D", cheapest, {5, 30, 5, 26, 0}, 4},
      {"five back: CSI 5 D", cheapest, {5, 30, 5, 25, 0}, 4},
      {"twelve back: CSI 12 D", cheapest, {5, 30, 5, 18, 0}, 5},
      {"to column 3 from far: CR and two cells", cheapest, {5, 70, 5, 3, 0}, 3},
      {"over j and a smiley: CSI 2 C, as long as rewriting", cheapest, {5, 10, 5, 12, 0}, 4},
      {"over j and a smiley without UTF-8: rewriting", eightBit, {5, 10, 5, 12, 0}, 2},
      {"unknown: the position", cheapest, {0, 0, 12, 40, 0}, 8},
      {"to column 2: the position of column 1 and its cell", cheapest, {0, 0, 12, 2, 0}, 6},
      {"row 1, column 3: CSI H and two cells", cheapest, {0, 0, 1, 3, 0}, 5},
      {"row 1, column 2 after a glyph of two bytes: CSI H and it", wideStart, {0, 0, 1, 2, 0}, 5},
      {"row 1, column 3 after glyphs of five bytes: the position", wideStart, {0, 0, 1, 3, 0}, 6},
      {"row 9, column 2 after a glyph of two bytes: the position", wideStart, {0, 0, 9, 2, 0}, 6},
      {"unknown column: CR", cheapest, {7, 0, 7, 1, 0}, 1},
      {"two down: two LF", cheapest, {5, 9, 7, 9, 0}, 2},
      {"down across the margin only by position", inRegion, {19, 9, 22, 9, 20}, 7},
      {"up across the margin: CSI 3 A", inRegion, {22, 9, 19, 9, 20}, 4},
      {"up from below the region to above it: CSI 21 A", inRegion, {25, 9, 4, 9, 20}, 5},
      {"margins unknown: the position", marginsUnknown, {22, 9, 19, 9, -1}, 7},
  };
  for (const auto& c : cases) EXPECT_EQ(c.search.bytes(c.move), c.bytes) << c.name;
}

}  // namespace
}  // namespace console
