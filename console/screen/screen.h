#pragma once
// The 80x25 text screen as plain data: cells, cursor, the scrolling text window (rows 1-24)
// and row 25 outside it. No I/O: a renderer draws it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace console {

enum class CursorShape : std::uint8_t { Hidden, Underline, HalfBlock };

struct Cell {
  std::uint8_t ch = ' ';
  std::uint8_t attr = 7;
  bool operator==(const Cell&) const = default;
};

// The cells, the cursor and the change counts are the screen's own: every write goes through
// an operation that counts the rows it changes, so that a renderer reading it through const
// access can trust the counts.
class Screen {
 public:
  static constexpr int kRows = 25;
  static constexpr int kColumns = 80;
  static constexpr int kWindowBottom = 24;
  static constexpr std::uint8_t kAttribute = 7;

  using Row = std::array<Cell, kColumns>;

  // The fit rule: a text of `length` too long for the rest of the row from `column` on starts on
  // the next row. On an output stream the column counts every byte, so it may lie past 81.
  static constexpr bool startsOnNextRow(long column, std::size_t length) {
    return column != 1 && static_cast<long>(length) > kColumns + 1 - column;
  }

  // Rows and columns count from 1.
  static constexpr std::size_t index(int position) {
    return static_cast<std::size_t>(position - 1);
  }

  const std::array<Row, kRows>& rows() const { return cells_; }
  const Row& rowAt(int row) const { return cells_[index(row)]; }
  const Cell& at(int row, int column) const { return rowAt(row)[index(column)]; }
  int cursorRow() const { return cursorRow_; }
  // 1..81; 81 lies past the last column.
  int cursorColumn() const { return cursorColumn_; }
  bool keyLabels() const { return keyLabels_; }
  CursorShape cursorShape() const { return cursorShape_; }

  // Change tracking for the renderer: clearing bumps `clears`, each scroll of the text
  // window bumps `scrolls`, and every write, scroll or clear bumps the count of each row it
  // touches, so that the renderer compares only those rows.
  std::uint64_t clears() const { return clears_; }
  std::uint64_t scrolls() const { return scrolls_; }
  std::uint32_t rowChanges(int row) const { return rowChanges_[index(row)]; }

  void clear();
  // Moves the cursor only: row 1..25, column 1..81.
  void place(int row, int column) { cursorRow_ = row, cursorColumn_ = column; }
  void putText(std::string_view text);
  void putChar(std::uint8_t ch);
  // The fit rule, then putText.
  void writeText(std::string_view text);
  void endLine();
  void scrollWindow();
  // A line end of the end-of-program reports, not confined to the text window: on row 24 it
  // goes on to row 25, on row 25 it scrolls all 25 rows.
  void endReportLine();
  // Scrolls all 25 rows; only the end-of-program reports do that.
  void scrollAll();
  void setKeyLabels(bool on);
  void setCursorShape(CursorShape shape) { cursorShape_ = shape; }

  // One line per row, trailing blanks dropped; for tests.
  std::string dump() const;
  std::string rowText(int row) const;

 private:
  void touchRows(int first, int last);
  void drawRow25();

  std::array<Row, kRows> cells_{};
  int cursorRow_ = 1;
  int cursorColumn_ = 1;
  bool keyLabels_ = false;
  CursorShape cursorShape_ = CursorShape::Hidden;
  std::uint64_t clears_ = 0;
  std::uint64_t scrolls_ = 0;
  std::array<std::uint32_t, kRows> rowChanges_{};
};

// The key-label line shown on row 25 while the flag is on.
inline constexpr std::string_view kKeyLabelLine =
    "1       2       3       4       5       6       7       8       9       10      ";
static_assert(kKeyLabelLine.size() == Screen::kColumns, "the line fills row 25");

}  // namespace console
