// The screen model's cursor arithmetic, checked through text dumps of its cells.

#include "console/screen/screen.h"

#include <gtest/gtest.h>

#include <string>

namespace console {
namespace {

// Drives a Screen through placing, writing and line ends, then reads back row text, cursor and
// counters. Rows and columns count from 1. Rows 1 to 24 form the window that ordinary line ends
// scroll; row 25 lies outside it and holds key labels or placed text. A full row leaves the cursor
// on column 81, so the move to the next row waits for the next character or line end. The helper
// puts a | after each row, so an empty row still shows in the joined text.
std::string rowsOf(const Screen& screen, int first, int last) {
  std::string out;
  for (int r = first; r <= last; ++r) out += screen.rowText(r) + "|";
  return out;
}

TEST(Screen, ClearBlanksEverythingAndHomesTheCursor) {
  Screen screen;
  screen.place(25, 1);
  screen.putText("bottom");
  screen.place(5, 10);
  screen.putText("middle");
  screen.clear();
  // The dump gives one newline per row and leaves trailing blanks out, so a blank screen is
  // exactly 25 newlines.
  EXPECT_EQ(screen.dump(), std::string(25, '\n'));
  EXPECT_EQ(screen.cursorRow(), 1);
  EXPECT_EQ(screen.cursorColumn(), 1);

  screen.setKeyLabels(true);
  // While the labels are on, clearing must leave them on row 25; switching them off afterwards
  // blanks the row without another clear.
  screen.clear();
  EXPECT_EQ(screen.rowText(25),
            "1       2       3       4       5       6       7       8       9       10");
  screen.setKeyLabels(false);
  EXPECT_EQ(screen.rowText(25), "");
}

TEST(Screen, LineEndOnTheWindowBottomScrollsRowsOneTo24Only) {
  Screen screen;
  screen.clear();
  screen.place(25, 1);
  screen.putText("row 25 stays");
  screen.place(1, 1);
  // The 23 line ends take the cursor from row 1 to row 24 without scrolling. Only the next one,
  // given on row 24, scrolls: "text 1" is lost, "text 23" moves up to row 22, and rows 23 and 24
  // are blank.
  for (int i = 1; i <= 23; ++i) {
    screen.writeText("text " + std::to_string(i));
    screen.endLine();
  }
  EXPECT_EQ(screen.cursorRow(), 24);
  EXPECT_EQ(screen.cursorColumn(), 1);
  EXPECT_EQ(screen.scrolls(), 0u);
  screen.endLine();
  EXPECT_EQ(screen.scrolls(), 1u);
  EXPECT_EQ(screen.rowText(1), "text 2");
  EXPECT_EQ(screen.rowText(22), "text 23");
  EXPECT_EQ(screen.rowText(23), "");
  EXPECT_EQ(screen.rowText(24), "");
  EXPECT_EQ(screen.rowText(25), "row 25 stays");
  EXPECT_EQ(screen.cursorRow(), 24);

  // A line end given on row 25 scrolls the window too and lands on row 24.
  screen.place(25, 5);
  screen.endLine();
  EXPECT_EQ(screen.cursorRow(), 24);
  EXPECT_EQ(screen.cursorColumn(), 1);
  EXPECT_EQ(screen.scrolls(), 2u);
  EXPECT_EQ(screen.rowText(25), "row 25 stays");
}

// writeText moves a text that does not fit in the rest of the row to the next row as a whole. From
// column 70, 11 characters end on column 80 and stay; 12 would end on 81 and move. A text longer
// than a row, begun in column 1, gains nothing by moving and wraps after 80 characters.
TEST(Screen, ColumnEightyOneAndTheFitRule) {
  const std::string eighty(80, 'x');
  struct Case {
    const char* name;
    int startColumn;
    std::string text;
    std::string rows;  // rows 3 and 4
    int row, column;
  };
  const Case cases[] = {
      {"80 from column 1 stays, cursor past the row", 1, eighty, eighty + "||", 3, 81},
      {"11 from column 70 fits exactly", 70, std::string(11, 'y'),
       std::string(69, ' ') + std::string(11, 'y') + "||", 3, 81},
      {"12 from column 70 moves to the next row", 70, std::string(12, 'y'),
       "|" + std::string(12, 'y') + "|", 4, 13},
      {"100 from column 1 wraps without an empty row", 1, std::string(100, 'z'),
       std::string(80, 'z') + "|" + std::string(20, 'z') + "|", 4, 21},
      {"empty text never moves", 40, "", "||", 3, 40},
  };
  for (const Case& c : cases) {
    // A fresh screen for each case keeps rows 3 and 4 free of earlier text.
    Screen screen;
    screen.place(3, c.startColumn);
    screen.writeText(c.text);
    EXPECT_EQ(rowsOf(screen, 3, 4), c.rows) << c.name;
    EXPECT_EQ(screen.cursorRow(), c.row) << c.name;
    EXPECT_EQ(screen.cursorColumn(), c.column) << c.name;
  }
}

TEST(Screen, AfterAFullRowALineEndOrTheNextTextGoesToTheNextRowOnce) {
  Screen screen;
  screen.place(3, 1);
  screen.writeText(std::string(80, 'a'));
  // The cursor waits on row 3, column 81. The line end must use up that pending move, giving row
  // 4; wrapping first and then ending the line would give row 5 and an empty row between.
  screen.endLine();
  EXPECT_EQ(screen.cursorRow(), 4);
  EXPECT_EQ(screen.cursorColumn(), 1);

  screen.place(6, 1);
  screen.writeText(std::string(80, 'b'));
  screen.writeText("c");
  EXPECT_EQ(screen.rowText(7), "c");

  // putText has no fit rule: it wraps where the row ends.
  screen.place(10, 75);
  // Columns 75 to 80 take the six characters 012345, and 6789 goes on in column 1 of row 11.
  // writeText would have moved all ten.
  screen.putText("0123456789");
  EXPECT_EQ(rowsOf(screen, 10, 11), std::string(74, ' ') + "012345|6789|");
}

TEST(Screen, WrappingOnTheBottomRowScrollsFirst) {
  Screen screen;
  screen.place(24, 1);
  screen.putText("first");
  screen.place(24, 1);
  // The first 80 characters overwrite "first" and fill row 24. The 81st needs a new row, so the
  // window scrolls before it is written: the full row moves to 23 and the other 20 characters
  // start row 24.
  screen.writeText(std::string(100, 'w'));
  EXPECT_EQ(screen.rowText(23), std::string(80, 'w'));
  EXPECT_EQ(screen.rowText(24), std::string(20, 'w'));
  EXPECT_EQ(screen.cursorRow(), 24);
  EXPECT_EQ(screen.cursorColumn(), 21);
}

// The end-of-program reports reach row 25, and a line end there scrolls every row, the key
// labels too.
TEST(Screen, ReportLineEndsGoOnToRow25ThenScrollAll) {
  Screen screen;
  screen.setKeyLabels(true);
  screen.place(1, 1);
  screen.putText("top");
  screen.place(24, 7);
  screen.endReportLine();
  EXPECT_EQ(screen.cursorRow(), 25);
  EXPECT_EQ(screen.cursorColumn(), 1);
  EXPECT_EQ(screen.rowText(1), "top");
  screen.endReportLine();
  EXPECT_EQ(screen.cursorRow(), 25);
  EXPECT_EQ(screen.cursorColumn(), 1);
  EXPECT_EQ(screen.rowText(1), "");
  // Nine labels at 8 columns each plus the two characters of "10" make 74. The comparison stops
  // there because rowText drops trailing blanks.
  EXPECT_EQ(screen.rowText(24), std::string(kKeyLabelLine.substr(0, 74)));
  EXPECT_EQ(screen.rowText(25), "");
  EXPECT_EQ(screen.scrolls(), 0u);  // not a scroll of the text window
}

// The renderer draws again only the rows whose change counts moved: every operation that
// changes a row's cells must count it, whatever else it counts.
TEST(Screen, EveryOperationCountsTheRowsItChanges) {
  struct Case {
    const char* name;
    void (*operation)(Screen&);
  };
  const Case cases[] = {
      {"putChar", [](Screen& s) { s.putChar('x'); }},
      {"putChar past the row", [](Screen& s) { s.place(24, 81), s.putChar('x'); }},
      {"writeText", [](Screen& s) { s.writeText(std::string(100, 'w')); }},
      {"endLine on the window's bottom", [](Screen& s) { s.place(24, 1), s.endLine(); }},
      {"scrollWindow", [](Screen& s) { s.scrollWindow(); }},
      {"scrollAll", [](Screen& s) { s.scrollAll(); }},
      {"clear", [](Screen& s) { s.clear(); }},
      {"key labels on", [](Screen& s) { s.setKeyLabels(true); }},
      {"report line end on row 25", [](Screen& s) { s.place(25, 1), s.endReportLine(); }},
  };
  for (const Case& c : cases) {
    Screen screen;
    // Each row gets a different text, so a scroll changes the cells of every row and a row left
    // uncounted shows up.
    for (int r = 1; r <= Screen::kRows; ++r) {
      screen.place(r, 1);
      screen.putText("row " + std::to_string(r));
    }
    screen.place(5, 10);
    // The copy carries the change counts along with the cells, so both can be compared with their
    // state just before the operation.
    const Screen before = screen;
    c.operation(screen);
    int changed = 0;
    for (int r = 1; r <= Screen::kRows; ++r) {
      // Rows with equal cells are skipped: counting a row that did not change is allowed, missing
      // one that did is not.
      if (screen.rowAt(r) == before.rowAt(r)) continue;
      ++changed;
      EXPECT_NE(screen.rowChanges(r), before.rowChanges(r)) << c.name << ": row " << r;
    }
    // Without this, an operation that changed nothing would pass with no row checked.
    EXPECT_GT(changed, 0) << c.name;
  }
}

}  // namespace
}  // namespace console
