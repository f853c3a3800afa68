/*
 * Text enters through putChar, which writes at the cursor and wraps through endLine; a line end on
 * row 24 scrolls rows 1 to 24 and leaves row 25 alone. The report path, endReportLine with
 * scrollAll, moves all 25 rows instead. Operations that change cells also raise the counts of the
 * rows concerned.
 */
#include "console/screen/screen.h"

#include <algorithm>

namespace console {

namespace {
constexpr Cell kBlank{};
// Whole rows are copied: filling them cell by cell took 8,000 instructions a clear.
constexpr Screen::Row kBlankRow{};
}  // namespace

void Screen::clear() {
  std::fill(cells_.begin(), cells_.begin() + kWindowBottom, kBlankRow);
  touchRows(1, kWindowBottom);
  drawRow25();
  cursorRow_ = 1;
  cursorColumn_ = 1;
  ++clears_;
}

void Screen::drawRow25() {
  Row& row = cells_[kRows - 1];
  if (keyLabels_) {
    std::transform(kKeyLabelLine.begin(), kKeyLabelLine.end(), row.begin(),
                   [](char c) { return Cell{static_cast<std::uint8_t>(c)}; });
  } else {
    row.fill(kBlank);
  }
  touchRows(kRows, kRows);
}

void Screen::touchRows(int first, int last) {
  for (int row = first; row <= last; ++row) ++rowChanges_[index(row)];
}

void Screen::setKeyLabels(bool on) {
  keyLabels_ = on;
  drawRow25();
}

void Screen::putChar(std::uint8_t ch) {
  // The wrap waits for the next character: one written in column 80 leaves the cursor at 81, so
  // filling row 24 does not scroll yet.
  if (cursorColumn_ > kColumns) endLine();
  cells_[index(cursorRow_)][index(cursorColumn_)] = Cell{ch, kAttribute};
  ++rowChanges_[index(cursorRow_)];
  ++cursorColumn_;
}

void Screen::putText(std::string_view text) {
  for (char c : text) putChar(static_cast<std::uint8_t>(c));
}

void Screen::writeText(std::string_view text) {
  if (startsOnNextRow(cursorColumn_, text.size())) endLine();
  putText(text);
}

void Screen::endLine() {
  cursorColumn_ = 1;
  // Row 25 also lands here when place put the cursor there: the window scrolls and the cursor
  // returns to row 24.
  if (cursorRow_ >= kWindowBottom) {
    scrollWindow();
    cursorRow_ = kWindowBottom;
  } else {
    ++cursorRow_;
  }
}

void Screen::scrollWindow() {
  std::move(cells_.begin() + 1, cells_.begin() + kWindowBottom, cells_.begin());
  cells_[kWindowBottom - 1].fill(kBlank);
  touchRows(1, kWindowBottom);
  ++scrolls_;
}

void Screen::scrollAll() {
  std::move(cells_.begin() + 1, cells_.end(), cells_.begin());
  cells_[kRows - 1].fill(kBlank);
  touchRows(1, kRows);
  ++clears_;  // not a window scroll: the renderer draws it afresh
}

void Screen::endReportLine() {
  cursorColumn_ = 1;
  if (cursorRow_ < kRows) {
    ++cursorRow_;
  } else {
    scrollAll();
  }
}

std::string Screen::rowText(int row) const {
  std::string text;
  for (const Cell& cell : rowAt(row)) text.push_back(static_cast<char>(cell.ch));
  // On an all-blank row the search gives npos, and npos + 1 wraps to 0, so the whole text is
  // erased.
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
