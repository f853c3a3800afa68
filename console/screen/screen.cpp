#include "console/screen/screen.h"

#include <algorithm>

namespace console {

namespace {
constexpr Cell kBlank{};
// Whole rows are copied: filling them cell by cell took 8,000 instructions a clear.
constexpr Screen::Row kBlankRow{};
}  // namespace

void Screen::clear() {
  std::fill(cells.begin(), cells.begin() + kWindowBottom, kBlankRow);
  touchRows(1, kWindowBottom);
  drawRow25();
  cursorRow = 1;
  cursorColumn = 1;
  ++clears;
}

void Screen::drawRow25() {
  Row& row = cells[kRows - 1];
  if (keyLabels) {
    std::transform(kKeyLabelLine.begin(), kKeyLabelLine.end(), row.begin(),
                   [](char c) { return Cell{static_cast<std::uint8_t>(c)}; });
  } else {
    row.fill(kBlank);
  }
  touchRows(kRows, kRows);
}

void Screen::touchRows(int first, int last) {
  for (int row = first; row <= last; ++row) ++rowChanges[index(row)];
}

void Screen::setKeyLabels(bool on) {
  keyLabels = on;
  drawRow25();
}

void Screen::putChar(std::uint8_t ch) {
  if (cursorColumn > kColumns) endLine();
  at(cursorRow, cursorColumn) = Cell{ch, kAttribute};
  ++cursorColumn;
}

void Screen::putText(std::string_view text) {
  for (char c : text) putChar(static_cast<std::uint8_t>(c));
}

void Screen::writeText(std::string_view text) {
  if (startsOnNextRow(cursorColumn, text.size())) endLine();
  putText(text);
}

void Screen::endLine() {
  cursorColumn = 1;
  if (cursorRow >= kWindowBottom) {
    scrollWindow();
    cursorRow = kWindowBottom;
  } else {
    ++cursorRow;
  }
}

void Screen::scrollWindow() {
  std::move(cells.begin() + 1, cells.begin() + kWindowBottom, cells.begin());
  cells[kWindowBottom - 1].fill(kBlank);
  touchRows(1, kWindowBottom);
  ++scrolls;
}

void Screen::scrollAll() {
  std::move(cells.begin() + 1, cells.end(), cells.begin());
  cells[kRows - 1].fill(kBlank);
  touchRows(1, kRows);
  ++clears;  // not a window scroll: the renderer draws it afresh
}

std::string Screen::rowText(int row) const {
  std::string text;
  for (const Cell& cell : rowAt(row)) text.push_back(static_cast<char>(cell.ch));
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

std::string Screen::dump() const {
  std::string out;
  for (int r = 1; r <= kRows; ++r) {
    out += rowText(r);
    out += '\n';
  }
  return out;
}

}  // namespace console
