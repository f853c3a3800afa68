// The renderer's output is fed into a small VT emulator that knows only the sequences the
// renderer may use and flags anything else; the emulated terminal must then show the screen.

#include "console/terminal/renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "console/screen/screen.h"
#include "console/terminal/cp437.h"
#include "console/terminal/key_decoder.h"
#include "console/terminal/leave_state.h"

namespace console {
namespace {

// A VT100-style terminal with xterm's rules for margins, pending wrap and erasing colours;
// or, with background-colour erase off, GNU screen's: erased cells take the default colours.
class Vt {
 public:
  // A glyph is a whole UTF-8 encoded character, so it can hold several bytes. Colours are stored
  // as 0 to 7, taken from SGR 30-37 and 40-47 by subtracting the base.
  struct Cell {
    std::string glyph = " ";
    int fg = -1;  // -1: the terminal's default
    int bg = -1;
  };

  // The bottom margin has no default of its own and must start at the last row. With the top
  // margin at 1, the scroll region is then the whole terminal.
  Vt(int rows, int columns) : rows_(rows), columns_(columns), bottom_(rows) {
    cells_.assign(static_cast<std::size_t>(rows * columns), Cell{});
  }

  // A terminal resized keeps what fits top-left and resets its margins, as xterm does.
  Vt resized(int rows, int columns) const {
    // Starting from a fresh terminal is what resets the margins. A pending wrap, a half-received
    // sequence, the saved cursor, the counters, the cursor colour and the list of errors are not
    // carried over either.
    Vt vt(rows, columns);
    for (int r = 1; r <= std::min(rows, rows_); ++r) {
      for (int c = 1; c <= std::min(columns, columns_); ++c) vt.at(r, c) = at(r, c);
    }
    vt.row_ = std::min(row_, rows);
    vt.column_ = std::min(column_, columns);
    vt.fg_ = fg_;
    vt.bg_ = bg_;
    vt.cursorVisible_ = cursorVisible_;
    vt.style_ = style_;
    vt.bce_ = bce_;
    return vt;
  }

  void setBackgroundErase(bool on) { bce_ = on; }

  // The parser state lives in members, so a sequence or a UTF-8 character may be split between two
  // calls.
  void feed(std::string_view bytes) {
    for (char b : bytes) byte(static_cast<unsigned char>(b));
  }

  // Rows and columns count from 1, as in the control sequences, while the cells lie row by row
  // from index 0. On 80 columns, row 2 column 1 is index 80. Nothing checks the range, so callers
  // must pass a position on the terminal.
  const Cell& at(int row, int column) const {
    return cells_[static_cast<std::size_t>((row - 1) * columns_ + column - 1)];
  }
  Cell& at(int row, int column) {
    return cells_[static_cast<std::size_t>((row - 1) * columns_ + column - 1)];
  }
  int row() const { return row_; }
  int column() const { return column_; }
  bool cursorVisible() const { return cursorVisible_; }
  int style() const { return style_; }
  int linuxStyle() const { return linuxStyle_; }
  const std::string& cursorColour() const { return cursorColour_; }
  int marginTop() const { return top_; }
  int marginBottom() const { return bottom_; }
  int wraps() const { return wraps_; }
  int bells() const { return bells_; }
  const std::vector<std::string>& errors() const { return errors_; }

 private:
  void error(std::string what) { errors_.push_back(std::move(what)); }

  // A UTF-8 character in progress takes precedence over the state machine: its remaining bytes are
  // collected here and never read as controls. A byte that is no continuation byte is recorded as
  // an error but still counted, so the parser gets back to the ground state.
  void byte(unsigned char b) {
    if (utf8Missing_ > 0) {
      if ((b & 0xC0) != 0x80) error("broken UTF-8");
      utf8_ += static_cast<char>(b);
      if (--utf8Missing_ == 0) put(utf8_);
      return;
    }
    switch (state_) {
      case State::Ground:
        return ground(b);
      case State::Escape:
        // Ground is the default way out, so ESC 7, ESC 8 and unknown sequences end here. Only '['
        // and ']' replace it with a collecting state, and both empty the parameters left by the
        // previous sequence.
        state_ = State::Ground;
        if (b == '[') {
          state_ = State::Csi;
          params_.clear();
        } else if (b == ']') {
          state_ = State::Osc;
          params_.clear();
        } else if (b == '7') {
          saved_ = {row_, column_, fg_, bg_};
        } else if (b == '8') {
          // The colours come back together with the position, in the order in which ESC 7 stored
          // them.
          std::tie(row_, column_, fg_, bg_) = saved_;
          pending_ = false;
        } else {
          error("ESC " + std::string(1, static_cast<char>(b)));
        }
        return;
      case State::Osc:
        // An OSC string ends only at BEL here; every other byte, ESC included, is collected. The
        // one accepted command is 12, the cursor colour, whose value starts after the three
        // characters "12;".
        if (b != '\a') {
          params_ += static_cast<char>(b);
        } else if (params_.starts_with("12;")) {
          state_ = State::Ground;
          cursorColour_ = params_.substr(3);
        } else {
          state_ = State::Ground;
          error("OSC " + params_);
        }
        return;
      case State::Csi:
        // Bytes from 0x40 to 0x7E end a control sequence. All others are parameters, including '?'
        // and the space before 'q', which csi() uses to tell the forms apart.
        if (b >= 0x40 && b <= 0x7E) {
          state_ = State::Ground;
          csi(static_cast<char>(b));
        } else {
          params_ += static_cast<char>(b);
        }
        return;
    }
  }

  void ground(unsigned char b) {
    if (b == 0x1B) {
      state_ = State::Escape;
    } else if (b == '\a') {
      ++bells_;
    } else if (b == '\b') {
      if (column_ > 1) --column_;
      pending_ = false;
    } else if (b == '\r') {
      column_ = 1;
      pending_ = false;
    } else if (b == '\n') {
      // A line feed keeps the column. The renderer can therefore use it to move straight down, and
      // needs a carriage return as well to reach column 1.
      lineFeed();
      pending_ = false;
    } else if (b < 0x20 || b == 0x7F) {
      error("raw control byte " + std::to_string(b));
    } else if (b < 0x80) {
      put(std::string(1, static_cast<char>(b)));
    } else if ((b & 0xE0) == 0xC0 || (b & 0xF0) == 0xE0 || (b & 0xF8) == 0xF0) {
      utf8_ = std::string(1, static_cast<char>(b));
      // The number of continuation bytes follows from the lead byte: 0xC2 needs one, 0xE2 two and
      // 0xF0 three. The glyph is put on the screen only when the last of them has arrived.
      utf8Missing_ = (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : 3;
    } else {
      error("stray byte " + std::to_string(b));
    }
  }

  // A glyph written in the last column leaves the cursor there with the wrap pending. Only the
  // next glyph moves to the following row, so filling the last cell of the terminal does not
  // scroll it.
  void put(const std::string& glyph) {
    if (pending_) {
      // Counted so that expectShows() can insist that the renderer places the cursor itself and
      // never depends on this wrap.
      ++wraps_;
      column_ = 1;
      lineFeed();
      pending_ = false;
    }
    at(row_, column_) = Cell{glyph, fg_, bg_};
    if (column_ == columns_) {
      pending_ = true;
    } else {
      ++column_;
    }
  }

  // Erased cells get the default foreground in both modes, and the current background only with
  // background-colour erase on. A background of -1 thus reveals a cell that was erased and not
  // written again.
  void blank(int row, int from, int to) {
    for (int c = from; c <= to; ++c) at(row, c) = Cell{" ", -1, bce_ ? bg_ : -1};
  }

  // On the bottom margin the region moves up by one row, its top row is lost and a blank one comes
  // in. Rows outside the margins stay put. Below the region the cursor just moves down, and on the
  // last row nothing happens.
  void lineFeed() {
    if (row_ == bottom_) {
      for (int r = top_; r < bottom_; ++r) {
        for (int c = 1; c <= columns_; ++c) at(r, c) = at(r + 1, c);
      }
      blank(bottom_, 1, columns_);
    } else if (row_ < rows_) {
      ++row_;
    }
  }

  // Parameters are split at semicolons, and a missing or empty one gives the fallback. For "3;5"
  // index 1 is 5; for an empty string there is still one part, which is empty, so index 0 gives
  // the fallback.
  int param(std::size_t index, int fallback) const {
    std::vector<std::string> parts{""};
    for (char c : params_) {
      if (c == ';') {
        parts.emplace_back();
      } else {
        parts.back() += c;
      }
    }
    if (index >= parts.size() || parts[index].empty()) return fallback;
    return std::stoi(parts[index]);
  }

  void csi(char final) {
    pending_ = false;
    const std::string p = params_;
    if (!p.empty() && p[0] == '?') {
      if (final == 'h' && p == "?25") return void(cursorVisible_ = true);
      if (final == 'l' && p == "?25") return void(cursorVisible_ = false);
      if (final == 'c' && p.size() == 2) return void(linuxStyle_ = p[1] - '0');
      return error("CSI " + p + final);
    }
    if (!p.empty() && p.back() == ' ' && final == 'q') {
      style_ = p.size() == 1 ? 0 : std::stoi(p.substr(0, p.size() - 1));
      return;
    }
    for (char c : p) {
      if (!(std::isdigit(static_cast<unsigned char>(c)) || c == ';')) {
        return error("CSI " + p + final);
      }
    }
    const int n = std::max(1, param(0, 1));
    switch (final) {
      case 'H':
        row_ = std::clamp(param(0, 1), 1, rows_);
        column_ = std::clamp(param(1, 1), 1, columns_);
        return;
      case 'A':
        row_ = row_ >= top_ ? std::max(top_, row_ - n) : std::max(1, row_ - n);
        return;
      case 'B':
        row_ = row_ <= bottom_ ? std::min(bottom_, row_ + n) : std::min(rows_, row_ + n);
        return;
      case 'C':
        column_ = std::min(columns_, column_ + n);
        return;
      case 'D':
        column_ = std::max(1, column_ - n);
        return;
      case 'G':
        column_ = std::clamp(n, 1, columns_);
        return;
      case 'J':
        if (param(0, 0) == 0) {
          blank(row_, column_, columns_);
          for (int r = row_ + 1; r <= rows_; ++r) blank(r, 1, columns_);
          return;
        }
        if (param(0, 0) != 2) return error("CSI " + p + "J");
        for (int r = 1; r <= rows_; ++r) blank(r, 1, columns_);
        return;
      case 'K':
        if (param(0, 0) != 0) return error("CSI " + p + "K");
        blank(row_, column_, columns_);
        return;
      case 'r':
        top_ = param(0, 1);
        bottom_ = param(1, rows_);
        row_ = column_ = 1;
        return;
      case 'm':
        for (std::size_t i = 0;; ++i) {
          const int v = param(i, -2);
          if (v == -2 && i > 0) break;
          if (v == 0 || v == -2) {
            fg_ = bg_ = -1;
          } else if (v >= 30 && v <= 37) {
            fg_ = v - 30;
          } else if (v >= 40 && v <= 47) {
            bg_ = v - 40;
          } else {
            return error("SGR " + p);
          }
          if (v == -2) break;
        }
        return;
      default:
        return error("CSI " + p + final);
    }
  }

  enum class State { Ground, Escape, Csi, Osc };
  int rows_, columns_;
  std::vector<Cell> cells_;
  int row_ = 1, column_ = 1;
  // True only while the cursor is in the last column.
  bool pending_ = false;
  int top_ = 1, bottom_;
  int fg_ = -1, bg_ = -1;
  bool bce_ = true;
  // Row, column, foreground and background, in the order that the std::tie in byte() expects.
  std::tuple<int, int, int, int> saved_{1, 1, -1, -1};
  bool cursorVisible_ = true;
  // -1 means that no style was ever sent, which tells an untouched terminal from one reset to 0.
  int style_ = -1;
  int linuxStyle_ = -1;
  std::string cursorColour_;  // empty: the terminal's own
  int wraps_ = 0;
  int bells_ = 0;
  State state_ = State::Ground;
  std::string params_;
  std::string utf8_;
  int utf8Missing_ = 0;
  std::vector<std::string> errors_;
};

// Byte 0 is shown as a blank. Byte 127 is no printable ASCII, so it goes to the CP437 table like
// the control and high bytes; without UTF-8 all of these become a question mark.
std::string expectedGlyph(std::uint8_t b, bool utf8) {
  if (b == 0) return " ";
  if (b >= 32 && b < 127) return std::string(1, static_cast<char>(b));
  return utf8 ? std::string(cp437Glyph(b)) : "?";
}

// The terminal must show the part of the grid that holds the cursor, and the cursor itself
// when the screen shows it.
void expectShows(const Vt& vt, const Screen& screen, TerminalSize size, bool utf8,
                 const std::string& context) {
  // A failed ASSERT leaves only this function, not the test. Loops that call it must check
  // HasFatalFailure() to stop.
  SCOPED_TRACE(context);
  ASSERT_TRUE(vt.errors().empty()) << vt.errors().front();
  EXPECT_EQ(vt.wraps(), 0) << "the renderer relied on autowrap";
  // An unknown size is taken as 24 by 80, the size Rig gives its emulated terminal in that case.
  if (size.rows <= 0 || size.columns <= 0) size = {24, 80};
  const int rows = std::min(25, size.rows);
  const int columns = std::min(80, size.columns);
  // The screen's cursor may stand in column 81, behind a full row, where the terminal can only
  // show it in column 80.
  const int cursorColumn = std::min(screen.cursorColumn(), 80);
  // The view moves just far enough to hold the cursor's row: on 24 rows, a cursor on row 25 gives
  // a top row of 2.
  int top = screen.cursorRow() > rows ? screen.cursorRow() - rows + 1 : 1;
  // The key-label line, when on, stays at the bottom as long as the cursor's row fits above.
  if (screen.keyLabels() && screen.cursorRow() >= 25 - rows + 1) top = 25 - rows + 1;
  // The same rule for columns: on 40 columns, a cursor in column 60 gives a left edge of 21, so
  // columns 21 to 60 are shown.
  const int left = cursorColumn > columns ? cursorColumn - columns + 1 : 1;
  for (int r = 1; r <= rows; ++r) {
    // Whole rows are joined before comparing, so a failure prints the complete row and not a
    // single cell.
    std::string want, got;
    for (int c = 1; c <= columns; ++c) {
      want += expectedGlyph(screen.at(top + r - 1, left + c - 1).ch, utf8);
      got += vt.at(r, c).glyph;
    }
    ASSERT_EQ(got, want) << "terminal row " << r;
  }
  if (screen.cursorShape() == CursorShape::Hidden) {
    EXPECT_FALSE(vt.cursorVisible());
  } else {
    EXPECT_TRUE(vt.cursorVisible());
    EXPECT_EQ(vt.row(), screen.cursorRow() - top + 1);
    EXPECT_EQ(vt.column(), cursorColumn - left + 1);
  }
}

// Ties a screen, the renderer and the emulated terminal together. A test changes the screen, calls
// step() and then looks at the terminal or at the returned bytes. The renderer keeps its state
// between steps, so each step's output depends on those before it.
struct Rig {
  explicit Rig(TerminalSize terminalSize = {}, TerminalTraits traits = {})
      : size(terminalSize),
        utf8(traits.utf8),
        renderer(traits, 1, 1),
        vt(terminalSize.rows > 0 && terminalSize.columns > 0 ? terminalSize.rows : 24,
           terminalSize.rows > 0 && terminalSize.columns > 0 ? terminalSize.columns : 80) {
    vt.setBackgroundErase(traits.backgroundErase);
  }

  // The bytes are always fed to the terminal before they are returned, so a test that feeds them
  // again would apply them twice.
  std::string step() {
    std::string out;
    renderer.render(screen, size, out);
    vt.feed(out);
    return out;
  }

  TerminalSize size;
  bool utf8;
  Screen screen;
  Renderer renderer;
  Vt vt;
};

// A screen of rows with text and blanks of different lengths, and a prompt on row 24 with the
// cursor behind it.
// One cell changed where the cursor is not: written at it, the cursor put back.
void setCell(Screen& screen, int row, int column, std::uint8_t ch) {
  const int cursorRow = screen.cursorRow(), cursorColumn = screen.cursorColumn();
  screen.place(row, column);
  screen.putChar(ch);
  screen.place(cursorRow, cursorColumn);
}

// Other tests rely on this text: column 5 holds 'R' on row 1 and '-' on row 2, which tells which
// row is on top, and the prompt on row 24 starts with 'A'.
void writeRows(Screen& screen) {
  screen.clear();
  const char* rows[] = {
      "    Rows of a test screen, long enough to reach beyond the middle",
      "------------ a short rule ---------------",
      "",
      "                     left                 right = 5",
      "                      second               further = 10",
      "                       third           further still = 20",
  };
  for (const char* text : rows) {
    screen.writeText(text);
    screen.endLine();
  }
  screen.place(24, 1);
  screen.putText("A prompt at the bottom of the window ? ");
  screen.setCursorShape(CursorShape::Underline);
}

// A few random changes of the kinds the console makes, one step's worth.
void randomEdit(Screen& screen, std::mt19937& random) {
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  const int ops = 1 + pick(4);
  for (int i = 0; i < ops; ++i) {
    switch (pick(10)) {
      case 0:
        if (pick(4) == 0) screen.clear();
        break;
      case 1:
        screen.endLine();
        break;
      case 2:
        // Column 81 is included on purpose: it is the position behind a full row.
        screen.place(1 + pick(25), 1 + pick(81));
        break;
      case 3:
        screen.setKeyLabels(!screen.keyLabels());
        break;
      case 4:
        if (pick(8) == 0) screen.scrollAll();
        break;
      case 5: {
        // Up to 89 characters, so some texts are longer than a row. About a third of the
        // characters are arbitrary bytes, control codes included.
        std::string text(static_cast<std::size_t>(pick(90)), ' ');
        for (char& c : text) c = static_cast<char>(pick(3) == 0 ? pick(256) : 'a' + pick(26));
        screen.writeText(text);
        break;
      }
      case 6:
        screen.putChar(static_cast<std::uint8_t>(pick(256)));
        break;
      case 7:
        setCell(screen, 1 + pick(25), 1 + pick(80), static_cast<std::uint8_t>(pick(256)));
        break;
      case 8:
        screen.setCursorShape(static_cast<CursorShape>(pick(3)));
        break;
      default:
        screen.putText("   ");
        break;
    }
  }
  // Keeps the cursor within the 25 rows, as expectShows() would otherwise compute a view that runs
  // past the last row.
  if (screen.cursorRow() > 25) screen.place(25, screen.cursorColumn());
}

TEST(Renderer, RandomEditsAlwaysShowTheScreen) {
  // The sizes cover an exact fit, one row or one column too few, room to spare, a view cut in both
  // directions and an unknown size.
  const TerminalSize sizes[] = {{25, 80}, {24, 80}, {30, 100}, {10, 40}, {0, 0}, {25, 79}};
  for (const bool utf8 : {true, false}) {
    for (const TerminalSize size : sizes) {
      std::mt19937 random(static_cast<unsigned>(size.rows * 131 + size.columns + utf8));
      Rig rig(size, TerminalTraits{utf8, CursorStyleForm::Decscusr});
      for (int step = 0; step < 400; ++step) {
        randomEdit(rig.screen, random);
        rig.step();
        expectShows(rig.vt, rig.screen, size, utf8,
                    "size " + std::to_string(size.rows) + "x" + std::to_string(size.columns) +
                        " step " + std::to_string(step));
        // Later steps build on this one, so going on would only repeat the same failure.
        if (HasFatalFailure()) return;
      }
    }
  }
}

TEST(Renderer, ResizeRedrawsInFull) {
  Rig rig({25, 80});
  writeRows(rig.screen);
  rig.step();
  const TerminalSize sizes[] = {{24, 80}, {12, 50}, {40, 120}, {25, 80}};
  for (const TerminalSize size : sizes) {
    // The terminal changes before the renderer hears of the new size, so remains of the old
    // picture are on it and the redraw has to replace them.
    rig.vt = rig.vt.resized(size.rows, size.columns);
    rig.size = size;
    const std::string out = rig.step();
    EXPECT_NE(out.find("\x1b[2J"), std::string::npos);
    expectShows(rig.vt, rig.screen, size, true, "resize to " + std::to_string(size.rows));
  }
}

TEST(Renderer, SmallTerminalShowsTheRowsAroundTheCursor) {
  // On 24 rows: the top row of the view, for where the cursor is and the key-label line.
  const struct {
    int cursorRow;
    bool keyLabels;
    int firstRowShown;
  } cases[] = {
      {24, false, 1}, {25, false, 2},  // the rows that hold the cursor
      {24, true, 2},  {2, true, 2},    // the key-label line held at the bottom
      {1, true, 1},                    // unless the cursor is on the title row
  };
  for (const auto& c : cases) {
    const std::string name = "cursor on row " + std::to_string(c.cursorRow) +
                             (c.keyLabels ? ", labels on" : ", labels off");
    Rig rig({24, 80});
    writeRows(rig.screen);
    rig.screen.setKeyLabels(c.keyLabels);
    rig.screen.place(c.cursorRow, 1);
    rig.step();
    expectShows(rig.vt, rig.screen, rig.size, true, name);
    EXPECT_EQ(rig.vt.at(1, 5).glyph, c.firstRowShown == 1 ? "R" : "-") << name;
    if (c.keyLabels) {
      // The bottom row shows which part is in view: from row 2 on it is the key-label line,
      // starting with "1"; from row 1 on it is row 24, the prompt's "A".
      EXPECT_EQ(rig.vt.at(24, 1).glyph, c.firstRowShown == 2 ? "1" : "A") << name;
    }
  }
  // Switched on and off while the cursor waits on row 24: the view follows.
  Rig rig({24, 80});
  writeRows(rig.screen);
  rig.step();
  for (const bool on : {true, false, true}) {
    rig.screen.setKeyLabels(on);
    rig.step();
    expectShows(rig.vt, rig.screen, rig.size, true, on ? "switched on" : "switched off");
  }
}

TEST(Renderer, TypingAtTheCursorSendsJustTheCharacter) {
  Rig rig;
  writeRows(rig.screen);
  rig.step();
  for (char c : std::string("hello")) {
    rig.screen.putChar(static_cast<std::uint8_t>(c));
    // The comparison is exact: no cursor move, colour or hiding may go with the character, since
    // the terminal's own advance already leaves the cursor in place.
    EXPECT_EQ(rig.step(), std::string(1, c));
  }
  expectShows(rig.vt, rig.screen, rig.size, true, "typed");
  // Moving the cursor alone is short too.
  rig.screen.place(rig.screen.cursorRow(), rig.screen.cursorColumn() - 2);
  EXPECT_EQ(rig.step(), "\b\b");
}

TEST(Renderer, TextWindowScrollsByTheTerminal) {
  Rig rig;
  writeRows(rig.screen);
  rig.screen.setKeyLabels(true);
  rig.step();
  rig.screen.endLine();  // on row 24: the window scrolls
  std::string first = rig.step();
  expectShows(rig.vt, rig.screen, rig.size, true, "first scroll");
  // The margins stay set after the scroll. That is what lets the later scrolls get by with ten
  // bytes, while the first also has to set the region.
  EXPECT_EQ(rig.vt.marginBottom(), 24);
  for (int i = 0; i < 3; ++i) {
    rig.screen.endLine();
    const std::string out = rig.step();
    EXPECT_LE(out.size(), 10u) << out;
    expectShows(rig.vt, rig.screen, rig.size, true, "later scroll");
  }
  EXPECT_EQ(rig.vt.at(25, 1).glyph, "1");  // row 25 never moves
  EXPECT_LT(first.size(), 30u);
}

TEST(Renderer, ColoursAreLightGreyOnBlackEverywhere) {
  Rig rig({30, 100});
  writeRows(rig.screen);
  rig.step();
  rig.screen.endLine();
  rig.step();
  // The terminal is larger than the 25 by 80 grid, so the area around the grid is checked as well.
  for (int r = 1; r <= 30; ++r) {
    for (int c = 1; c <= 100; ++c) {
      const Vt::Cell& cell = rig.vt.at(r, c);
      EXPECT_EQ(cell.bg, 0) << r << "," << c;
      // The foreground of a blank cannot be seen, and erasing leaves it at the default, so it is
      // checked only where there is a glyph.
      if (cell.glyph != " ") {
        EXPECT_EQ(cell.fg, 7) << r << "," << c;
      }
    }
  }
}

// GNU screen and vt100 erase in the default colours: every cell of the grid is written black,
// after clears, scrolls and edits alike, and nothing is erased by the terminal in the grid.
TEST(Renderer, WithoutBackgroundEraseEveryGridCellIsWrittenBlack) {
  const TerminalSize sizes[] = {{25, 80}, {24, 80}, {30, 100}, {10, 40}};
  for (const TerminalSize size : sizes) {
    std::mt19937 random(static_cast<unsigned>(size.rows * 7 + size.columns));
    Rig rig(size, TerminalTraits{true, CursorStyleForm::None, false});
    const std::string context =
        "size " + std::to_string(size.rows) + "x" + std::to_string(size.columns);
    writeRows(rig.screen);
    EXPECT_EQ(rig.step().find("\x1b[K"), std::string::npos);
    for (int step = 0; step < 300; ++step) {
      randomEdit(rig.screen, random);
      rig.step();
      expectShows(rig.vt, rig.screen, size, true, context + " step " + std::to_string(step));
      if (HasFatalFailure()) return;
      // Only the grid is checked. On the 30 by 100 terminal, the cells outside it may keep the
      // default background.
      for (int r = 1; r <= std::min(25, size.rows); ++r) {
        for (int c = 1; c <= std::min(80, size.columns); ++c) {
          ASSERT_EQ(rig.vt.at(r, c).bg, 0)
              << context << " step " << step << " at " << r << "," << c;
        }
      }
    }
  }
  // The window scrolled by the terminal: the row it brings in is written, not left erased.
  Rig rig({25, 80}, TerminalTraits{true, CursorStyleForm::None, false});
  writeRows(rig.screen);
  rig.step();
  rig.screen.endLine();
  const std::string out = rig.step();
  EXPECT_NE(out.find('\n'), std::string::npos) << "not scrolled by the terminal";
  // Both ends of the new row are checked, so writing only part of it would be noticed.
  EXPECT_EQ(rig.vt.at(24, 1).bg, 0);
  EXPECT_EQ(rig.vt.at(24, 80).bg, 0);
  // A row emptied: erased where erasing paints black, written blank where it does not.
  for (const bool erase : {true, false}) {
    Rig emptied({25, 80}, TerminalTraits{true, CursorStyleForm::None, erase});
    writeRows(emptied.screen);
    emptied.step();
    // Eighty single changes reach the renderer as one step, so it sees a row that has become
    // entirely blank.
    for (int c = 1; c <= 80; ++c) setCell(emptied.screen, 5, c, ' ');
    const std::string bytes = emptied.step();
    EXPECT_EQ(bytes.find("\x1b[K") != std::string::npos, erase) << bytes;
    EXPECT_EQ(emptied.vt.at(5, 30).bg, 0);
  }
}

TEST(Renderer, ControlAndHighBytesShowAsGlyphs) {
  for (const bool utf8 : {true, false}) {
    Rig rig({25, 80}, TerminalTraits{utf8, CursorStyleForm::Decscusr});
    rig.screen.clear();
    // The bytes fill rows of 80, so byte b lands on row b / 80 + 1, column b % 80 + 1. Byte 176 is
    // on row 3, column 17, and byte 127 on row 2, column 48.
    for (int b = 0; b < 256; ++b) rig.screen.putChar(static_cast<std::uint8_t>(b));
    const std::string out = rig.step();
    expectShows(rig.vt, rig.screen, rig.size, utf8, utf8 ? "utf-8" : "8-bit");
    EXPECT_EQ(rig.vt.at(1, 2).glyph, utf8 ? "\u263A" : "?");   // byte 1
    EXPECT_EQ(rig.vt.at(1, 1).glyph, " ");                     // byte 0
    EXPECT_EQ(rig.vt.at(3, 17).glyph, utf8 ? "\u2591" : "?");  // byte 176
    EXPECT_EQ(rig.vt.at(2, 48).glyph, utf8 ? "\u2302" : "?");  // byte 127
  }
}

TEST(Renderer, CursorShapeFollowsTheTerminalKind) {
  struct Case {
    CursorStyleForm form;
    const char* underline;
    const char* halfBlock;
    const char* reset;
  };
  const Case cases[] = {
      {CursorStyleForm::Decscusr, "\x1b[3 q", "\x1b[1 q", "\x1b[0 q"},
      {CursorStyleForm::LinuxConsole, "\x1b[?2c", "\x1b[?4c", "\x1b[?0c"},
      {CursorStyleForm::None, nullptr, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    Rig rig({25, 80}, TerminalTraits{true, c.form});
    writeRows(rig.screen);
    // Before the first step no style has been sent, so there must be none to reset.
    EXPECT_EQ(rig.renderer.restoreSequence().find(" q"), std::string::npos);
    const std::string first = rig.step();
    rig.screen.setCursorShape(CursorShape::HalfBlock);
    const std::string second = rig.step();
    rig.screen.setCursorShape(CursorShape::Hidden);
    const std::string third = rig.step();
    EXPECT_EQ(third, "\x1b[?25l");
    const std::string restore = rig.renderer.restoreSequence();
    if (c.underline) {
      EXPECT_NE(first.find(c.underline), std::string::npos);
      // A change of shape alone must send the style sequence and nothing else.
      EXPECT_EQ(second, c.halfBlock);
      EXPECT_NE(restore.find(c.reset), std::string::npos);
    } else {
      EXPECT_EQ(second, "");
      EXPECT_EQ(first.find(" q"), std::string::npos);
      EXPECT_EQ(first.find("?2c"), std::string::npos);
      EXPECT_EQ(restore.find(" q"), std::string::npos);
    }
  }
}

// rxvt-unicode's cursor in its stock black: light grey for the run, the terminal's own after
// the end, after a stop, and in the bytes a signal handler sends.
TEST(Renderer, CursorColourSetForTheRunAndGivenBack) {
  TerminalTraits traits;
  traits.cursorColourBack = "rgb:0000/0000/0000";
  Rig rig({25, 80}, traits);
  writeRows(rig.screen);
  // ESC ] opens an OSC string. Nothing has been drawn yet, so there is no cursor colour to give
  // back.
  EXPECT_EQ(rig.renderer.restoreSequence().find("\x1b]"), std::string::npos);
  rig.step();
  EXPECT_EQ(rig.vt.cursorColour(), "7");
  rig.vt.feed(rig.renderer.restoreSequence());
  EXPECT_EQ(rig.vt.cursorColour(), "rgb:0000/0000/0000");
  rig.renderer.invalidate();  // continued after a stop: set again
  rig.step();
  EXPECT_EQ(rig.vt.cursorColour(), "7");
  std::string out;
  rig.renderer.finish(rig.screen, rig.size, out);
  rig.vt.feed(out);
  ASSERT_TRUE(rig.vt.errors().empty()) << rig.vt.errors().front();
  EXPECT_EQ(rig.vt.cursorColour(), "rgb:0000/0000/0000");
  // After finish() the colour has already been returned, and the restore sequence must not send it
  // again.
  EXPECT_EQ(rig.renderer.restoreSequence().find("\x1b]"), std::string::npos);

  // Where the colour to give back is not known, the cursor colour is left alone.
  Rig plain;
  writeRows(plain.screen);
  EXPECT_EQ(plain.step().find("\x1b]"), std::string::npos);
  EXPECT_EQ(plain.vt.cursorColour(), "");
}

TEST(Renderer, CursorHiddenWhileDrawingElsewhere) {
  Rig rig;
  writeRows(rig.screen);
  rig.step();
  setCell(rig.screen, 5, 70, 'x');  // a change away from the cursor
  const std::string out = rig.step();
  // Hiding and showing the cursor take six bytes each. The assertion also protects the substr
  // below, whose start would wrap around for an output shorter than six bytes.
  ASSERT_GE(out.size(), 12u);
  EXPECT_EQ(out.substr(0, 6), "\x1b[?25l");
  EXPECT_EQ(out.substr(out.size() - 6), "\x1b[?25h");
  expectShows(rig.vt, rig.screen, rig.size, true, "after");
}

TEST(Renderer, GivesBackWhatItChanged) {
  Rig rig;
  writeRows(rig.screen);
  rig.step();
  // Scrolling leaves margins set, and the next line hides the cursor, so finish() has the margins,
  // the visibility and the style to give back.
  rig.screen.endLine();
  rig.screen.setCursorShape(CursorShape::Hidden);
  rig.step();
  const int row = rig.vt.row(), column = rig.vt.column();
  std::string out;
  rig.screen.setCursorShape(CursorShape::Hidden);
  rig.renderer.finish(rig.screen, rig.size, out);
  rig.vt.feed(out);
  ASSERT_TRUE(rig.vt.errors().empty()) << rig.vt.errors().front();
  EXPECT_TRUE(rig.vt.cursorVisible());
  EXPECT_EQ(rig.vt.marginTop(), 1);
  EXPECT_EQ(rig.vt.marginBottom(), 25);
  EXPECT_EQ(rig.vt.style(), 0);
  EXPECT_EQ(rig.vt.row(), rig.screen.cursorRow());
  EXPECT_EQ(rig.vt.column(), rig.screen.cursorColumn());
  (void)row;
  (void)column;
  // The restore sequence alone keeps the cursor where it is.
  Rig other;
  writeRows(other.screen);
  other.step();
  other.screen.endLine();
  other.step();
  // Resetting the margins sends the cursor home, so the restore sequence has to bring it back
  // itself.
  const int r = other.vt.row(), c = other.vt.column();
  other.vt.feed(other.renderer.restoreSequence());
  EXPECT_EQ(other.vt.row(), r);
  EXPECT_EQ(other.vt.column(), c);
  EXPECT_EQ(other.vt.marginBottom(), 25);
}

TEST(Renderer, InvalidateRedrawsEverything) {
  Rig rig;
  writeRows(rig.screen);
  rig.step();
  // The margins, the colours, the cursor and the contents all stop matching what the renderer
  // remembers, so a step that sent only differences would leave the junk behind.
  rig.vt.feed("\x1b[r\x1b[0m\x1b[H\x1b[2Jjunk");  // what a shell might do while we are stopped
  rig.renderer.invalidate();
  rig.step();
  expectShows(rig.vt, rig.screen, rig.size, true, "after continue");
}

// The bytes of a signal's end as a handler makes them from a kept state.
std::string leaveBytes(const LeaveState& state) {
  std::string out(LeaveState::kCapacity, '\0');
  out.resize(formatLeave(state, true, out.data()));
  return out;
}

// The screen's rows from grid row `top` on, as an end leaves them: the key-label line's
// characters out of row 25 while the line is on.
std::vector<std::string> textAfterTheEnd(const Screen& screen, int top, int rows, bool utf8) {
  std::vector<std::string> text;
  for (int r = top; r < top + rows && r <= Screen::kRows; ++r) {
    std::string row;
    for (int c = 1; c <= Screen::kColumns; ++c) {
      const std::uint8_t ch = screen.at(r, c).ch;
      const bool label = r == Screen::kRows && screen.keyLabels() &&
                         ch == static_cast<std::uint8_t>(kKeyLabelLine[Screen::index(c)]);
      row += label ? " " : expectedGlyph(ch, utf8);
    }
    text.push_back(row);
  }
  return text;
}

// Every cell of the terminal in its own colours, and the rows shown holding `text`.
void expectTextInOwnColours(const Vt& vt, const std::vector<std::string>& text, int rows,
                            int columns, const std::string& context) {
  SCOPED_TRACE(context);
  ASSERT_TRUE(vt.errors().empty()) << vt.errors().front();
  for (int r = 1; r <= rows; ++r) {
    std::string got;
    for (int c = 1; c <= columns; ++c) {
      const Vt::Cell& cell = vt.at(r, c);
      ASSERT_EQ(cell.fg, -1) << "the program's colours at " << r << "," << c;
      ASSERT_EQ(cell.bg, -1) << "the program's colours at " << r << "," << c;
      if (c <= 80) {
        got += cell.glyph;
      } else {
        ASSERT_EQ(cell.glyph, " ") << r << "," << c;
      }
    }
    const std::string want = r <= static_cast<int>(text.size())
                                 ? text[static_cast<std::size_t>(r - 1)].substr(0, got.size())
                                 : std::string(got.size(), ' ');
    ASSERT_EQ(got, want) << "terminal row " << r;
  }
}

// A screen as a forced end leaves it: a break at a prompt and the wait's text below.
void writeBreakEnd(Screen& screen, bool keyLabels) {
  writeRows(screen);
  screen.setKeyLabels(keyLabels);
  screen.place(12, 1);
  screen.putText("How many colours shall we do ? 12*Break*");
  screen.endReportLine();
  screen.putText("Hit any key to return to system");
  screen.endReportLine();
  screen.setCursorShape(CursorShape::Hidden);
}

// The *Break* and failure ends: the text stays where it stands, in the terminal's own colours
// (xterm, like libvterm, erases in the current ones), and the key-label line goes.
TEST(Renderer, ForcedEndLeavesTheTextInTheTerminalsOwnColours) {
  const struct {
    const char* name;
    TerminalSize size;
    bool keyLabels;
    bool backgroundErase;
  } cases[] = {
      {"80x25", {25, 80}, false, true},
      {"80x25, key labels", {25, 80}, true, true},
      {"a larger terminal, key labels", {30, 100}, true, true},
      {"without background erase", {25, 80}, true, false},
  };
  for (const auto& c : cases) {
    Rig rig(c.size, TerminalTraits{true, CursorStyleForm::Decscusr, c.backgroundErase});
    writeBreakEnd(rig.screen, c.keyLabels);
    rig.screen.place(24, 1);
    rig.screen.endLine();  // the window scrolls: the margins are set
    rig.step();
    rig.screen.place(14, 1);
    std::string out;
    rig.renderer.finish(rig.screen, rig.size, out);
    rig.vt.feed(out);
    expectTextInOwnColours(rig.vt, textAfterTheEnd(rig.screen, 1, c.size.rows, true), c.size.rows,
                           c.size.columns, c.name);
    EXPECT_EQ(rig.vt.row(), 14) << c.name;
    EXPECT_EQ(rig.vt.column(), 1) << c.name;
    EXPECT_TRUE(rig.vt.cursorVisible()) << c.name;
    EXPECT_EQ(rig.vt.marginBottom(), c.size.rows) << c.name;
  }

  // A report that reached the key-label line keeps its text; what shows of the labels goes.
  Rig rig;
  writeRows(rig.screen);
  rig.screen.setKeyLabels(true);
  rig.screen.place(25, 1);
  rig.screen.putText("Hit any key to return to system");
  rig.step();
  std::string out;
  rig.renderer.finish(rig.screen, rig.size, out);
  rig.vt.feed(out);
  expectTextInOwnColours(rig.vt, textAfterTheEnd(rig.screen, 1, 25, true), 25, 80, "report");
  std::string row25;
  for (int c = 1; c <= 80; ++c) row25 += rig.vt.at(25, c).glyph;
  EXPECT_EQ(row25, "Hit any key to return to system" + std::string(49, ' '));
}

// A signal's end: the same, and the cursor at column 1 below the lowest row with text.
TEST(Renderer, SignalEndLeavesTheTextInTheTerminalsOwnColours) {
  const struct {
    const char* name;
    TerminalSize size;
    bool keyLabels;
    bool backgroundErase;
    int top;        // the grid row shown on terminal row 1
    int cursorRow;  // afterwards
  } cases[] = {
      {"80x25", {25, 80}, false, true, 1, 25},
      {"80x25, key labels", {25, 80}, true, true, 1, 25},
      {"a larger terminal, key labels", {30, 100}, true, true, 1, 25},
      {"80x24, key labels", {24, 80}, true, true, 2, 24},
      {"without background erase", {25, 80}, true, false, 1, 25},
  };
  for (const auto& c : cases) {
    Rig rig(c.size, TerminalTraits{true, CursorStyleForm::Decscusr, c.backgroundErase});
    writeRows(rig.screen);
    rig.screen.setKeyLabels(c.keyLabels);
    rig.step();
    rig.screen.putText("ab");
    rig.step();
    std::string out;
    rig.renderer.appendLeaveSequence(out);
    EXPECT_EQ(out, leaveBytes(rig.renderer.leaveState())) << c.name;
    rig.vt.feed(out);
    expectTextInOwnColours(rig.vt, textAfterTheEnd(rig.screen, c.top, c.size.rows, true),
                           c.size.rows, c.size.columns, c.name);
    EXPECT_EQ(rig.vt.row(), c.cursorRow) << c.name;
    EXPECT_EQ(rig.vt.column(), 1) << c.name;
    EXPECT_TRUE(rig.vt.cursorVisible()) << c.name;
    EXPECT_EQ(rig.vt.marginBottom(), c.size.rows) << c.name;
  }

  // Before the first full drawing the terminal's cells are not known: nothing is drawn again.
  Rig rig;
  rig.screen.putText("typed ahead");
  rig.step();
  std::string out;
  rig.renderer.appendLeaveSequence(out);
  EXPECT_EQ(out.find("\x1b[K"), std::string::npos) << out;
  EXPECT_EQ(out.find("typed"), std::string::npos) << out;
}

// The leave state a handler uses is kept row by row after each drawing, and twice over: it
// must always give the bytes of one built afresh from what the terminal shows.
TEST(Renderer, LeaveStateKeptStepByStepIsTheOneBuiltAfresh) {
  const TerminalSize sizes[] = {{25, 80}, {24, 80}, {30, 100}, {10, 40}, {25, 79}};
  for (const bool utf8 : {true, false}) {
    std::mt19937 random(utf8 ? 7u : 11u);
    Rig rig({25, 80}, TerminalTraits{utf8, CursorStyleForm::Decscusr});
    LeaveStore store;
    for (int step = 0; step < 1500; ++step) {
      randomEdit(rig.screen, random);
      if (step % 97 == 96) rig.size = sizes[random() % std::size(sizes)];
      if (step % 151 == 150) rig.renderer.invalidate();
      std::string out;
      rig.renderer.render(rig.screen, rig.size, out);
      store.update(rig.renderer.leaveState(), rig.renderer.takeLeaveChanges());
      ASSERT_EQ(leaveBytes(store.current()), leaveBytes(rig.renderer.freshLeaveState()))
          << "step " << step << (utf8 ? ", UTF-8" : ", 8-bit");
    }
  }
  // The line switched on over a row 25 that already holds its text: no cell changes.
  Rig rig;
  LeaveStore store;
  writeRows(rig.screen);
  rig.screen.place(25, 1);
  rig.screen.putText(kKeyLabelLine);
  rig.screen.place(24, 1);
  for (const bool on : {false, true}) {
    rig.screen.setKeyLabels(on);
    if (!on) {
      rig.screen.place(25, 1);
      rig.screen.putText(kKeyLabelLine);
      rig.screen.place(24, 1);
    }
    rig.step();
    store.update(rig.renderer.leaveState(), rig.renderer.takeLeaveChanges());
    EXPECT_EQ(leaveBytes(store.current()), leaveBytes(rig.renderer.freshLeaveState()));
  }
}

TEST(LeaveStore, TheStateInUseIsNeverWrittenAndTheNextOneIsWhole) {
  LeaveStore store;
  LeaveState state{};
  state.settings.rows = 25;
  std::uint8_t mark = 1;
  for (int step = 0; step < 6; ++step) {
    // Each step changes another row, and the settings.
    state.text[static_cast<std::size_t>(step)].fill(mark++);
    state.settings.cursorRow = mark;
    const LeaveState* inUse = &store.current();
    const auto before = std::make_unique<LeaveState>(*inUse);
    store.update(state, 1u << step);
    EXPECT_EQ(std::memcmp(before.get(), inUse, sizeof(LeaveState)), 0) << "step " << step;
    EXPECT_NE(&store.current(), inUse);
    EXPECT_EQ(std::memcmp(&store.current(), &state, sizeof(LeaveState)), 0) << "step " << step;
  }
}

// The longest leave: 80x25 of the widest glyph, the longest cursor colour a terminal's reply
// can give back, every mode to turn off, on a larger terminal (the rows below erased too).
TEST(LeaveState, TheFullestScreenFitsTheBound) {
  // The longest colour the decoder takes from a reply.
  std::string colour;
  for (std::size_t n = 1; n < 200; ++n) {
    KeyDecoder decoder;
    decoder.expectCursorReport(true);
    std::vector<Key> keys;
    decoder.feed("\x1b]12;" + std::string(n, 'f') + "\a", keys);
    const auto report = decoder.takeCursorColourReport();
    if (!report) break;
    colour = *report;
  }
  ASSERT_FALSE(colour.empty());
  TerminalTraits traits;
  traits.cursorColourBack = colour;
  traits.bracketedPaste = true;
  traits.mouseReports = true;
  traits.cursorStyleBack = "4";
  Rig rig({40, 120}, traits);  // its Vt is not fed: it knows none of the modes
  rig.screen.clear();
  for (int r = 1; r <= Screen::kRows; ++r) {
    rig.screen.place(r, 1);
    rig.screen.putText(std::string(Screen::kColumns, '\x01'));  // a smiley: 3 bytes in UTF-8
  }
  rig.screen.place(24, 1);
  rig.screen.setCursorShape(CursorShape::HalfBlock);
  std::string drawing;
  rig.renderer.render(rig.screen, rig.size, drawing);
  const LeaveState& state = rig.renderer.leaveState();
  ASSERT_GT(state.settings.headLength, 0) << "the head did not fit";
  ASSERT_GT(state.settings.tailLength, 0) << "the tail did not fit";
  std::string repaint(LeaveState::kRepaintCapacity, '\0');
  const std::size_t repaintLength = formatRepaint(state, repaint.data());
  // The moves to rows 1, 2-9 and 10-25, the text and CSI K, then CSI 26 H CSI J.
  EXPECT_EQ(repaintLength, 3 + 8 * 4 + 16 * 5 + Screen::kRows * (240 + 3) + 8);
  EXPECT_LE(repaintLength, repaint.size());
  const std::string bytes = leaveBytes(state);
  EXPECT_LE(bytes.size(), LeaveState::kCapacity);
  std::string withoutRepaint(LeaveState::kCapacity, '\0');
  EXPECT_LE(formatLeave(state, false, withoutRepaint.data()), LeaveState::kCapacityWithoutRepaint);
  EXPECT_NE(bytes.find("\x1b]12;" + colour + "\a"), std::string::npos);
  EXPECT_NE(bytes.find("\x1b[4 q\x1b[?1006l\x1b[?1000l\x1b[?2004l\x1b[?25h"), std::string::npos);
  std::size_t smileys = 0;
  for (std::size_t at = 0; (at = bytes.find("\u263A", at)) != std::string::npos; at += 3) {
    ++smileys;
  }
  EXPECT_EQ(smileys, 80u * 25u);
}

// rxvt-unicode takes CSI 0 SP q as a blinking block; its own cursor is a steady one.
TEST(CursorStyleBack, RxvtGetsItsSteadyBlockBack) {
  for (const char* reported : {"", "4"}) {
    TerminalTraits traits;
    traits.defaultCursorStyle = '2';  // rxvt's row of the profile table
    traits.cursorStyleBack = reported;
    Rig rig({25, 80}, traits);
    writeRows(rig.screen);
    rig.step();
    const std::string want = *reported ? "\x1b[4 q" : "\x1b[2 q";  // what was reported wins
    std::string out;
    rig.renderer.appendLeaveSequence(out);
    EXPECT_NE(out.find(want), std::string::npos) << out;
    out.clear();
    rig.renderer.finish(rig.screen, rig.size, out);
    EXPECT_NE(out.find(want), std::string::npos) << out;
    EXPECT_EQ(out.find("\x1b[0 q"), std::string::npos) << out;
  }
}

// The cheapest move on its own: from where the cursor stands (0: unknown) to the target,
// with the scroll region's bottom (0: the whole screen, -1: unknown), over a row that shows
// "abcdefghij" from column 1 and a smiley (byte 1) in column 11.
TEST(CursorMoveTable, TheFewestBytes) {
  std::array<Cell, Screen::kColumns> shown{};
  for (std::size_t i = 0; i < 10; ++i) shown[i].ch = static_cast<std::uint8_t>('a' + i);
  shown[10].ch = 1;
  struct Case {
    const char* name;
    CursorMove move;  // from row, column; to row, column; region bottom
    bool utf8;
    std::string bytes;
  };
  // The expected bytes follow from counting. Going four back to column 5 costs four bytes with
  // either form, and the absolute one is expected; for column 16 it would cost five, so the
  // backspaces win. Rewriting "j" and the smiley costs 1 + 3 bytes in UTF-8, no less than the four
  // of the forward move, but only two without UTF-8.
  const Case cases[] = {
      {"already there", {5, 10, 5, 10, 0}, true, ""},
      {"two back: backspaces", {5, 10, 5, 8, 0}, true, "\b\b"},
      {"three back", {5, 10, 5, 7, 0}, true, "\b\b\b"},
      {"two back to column 2: CR and the first cell, as short", {5, 4, 5, 2, 0}, true, "\ra"},
      {"four back to column 5: CHA is as short", {5, 9, 5, 5, 0}, true, "\x1b[5G"},
      {"four back to column 16: backspaces", {5, 20, 5, 16, 0}, true, "\b\b\b\b"},
      {"far back: CR and forward", {5, 60, 5, 10, 0}, true, "\r\x1b[9C"},
      {"unknown: the cursor position", {0, 0, 3, 5, 0}, true, "\x1b[3;5H"},
      {"home is as short as one up", {2, 1, 1, 1, 0}, true, "\x1b[H"},
      {"two down: line feeds", {10, 5, 12, 5, 0}, true, "\n\n"},
      {"five down", {10, 5, 15, 5, 0}, true, "\x1b[5B"},
      {"up and across", {10, 5, 8, 30, 0}, true, "\x1b[8;30H"},
      {"down across the region's bottom", {19, 5, 22, 5, 20}, true, "\x1b[22;5H"},
      {"down inside the region", {3, 5, 4, 5, 20}, true, "\n"},
      {"region unknown: no vertical move", {10, 5, 11, 5, -1}, true, "\x1b[11;5H"},
      {"region unknown: along the row", {10, 5, 10, 9, -1}, true, "\x1b[9G"},
      {"forward over shown cells", {7, 2, 7, 4, 0}, true, "bc"},
      {"column unknown, column 1", {10, 0, 10, 1, 0}, true, "\r"},
      {"column unknown, next row", {10, 0, 11, 3, 0}, true, "\n\rab"},
      {"a smiley is three bytes in UTF-8", {5, 14, 5, 12, 0}, true, "\b\b"},
      {"rewritten over it", {5, 10, 5, 12, 0}, true, "\x1b[2C"},
      {"and one byte without", {5, 10, 5, 12, 0}, false, "j?"},
  };
  for (const Case& c : cases) {
    // The text already in the buffer must survive, as the move is appended to output collected
    // earlier.
    std::string out = "kept";
    appendCursorMove(c.move, shown, c.utf8, out);
    EXPECT_EQ(out, "kept" + c.bytes) << c.name;
  }
}

}  // namespace
}  // namespace console
