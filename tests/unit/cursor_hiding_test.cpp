// The cursor is never seen jumping about while the screen is drawn: in any one step, a cursor
// left shown either only moves, or only prints changes from where it stands on. A small
// terminal plays the renderer's bytes and watches what the shown cursor does.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "console/screen/screen.h"
#include "console/terminal/cp437.h"
#include "console/terminal/renderer.h"

namespace console {
namespace {

std::string glyphOf(std::uint8_t ch) {
  if (ch == 0) return " ";
  if (ch >= 32 && ch < 127) return std::string(1, static_cast<char>(ch));
  return std::string(cp437Glyph(ch));
}

// What the shown cursor did during one step: cells drawn with something new (printing or
// erasing to the end of the row), and moves to another cell that were not the printing of such
// a cell (cursor moves, and cells written over with what they already showed). A line feed
// that scrolls leaves the cursor where it is.
struct Seen {
  bool drew = false;
  bool jumped = false;
};

// The cells and the cursor of a terminal of rows x columns, xterm's rules for margins and
// pending wrap. Erasing the whole screen draws nothing the cursor could be seen passing by.
class Terminal {
 public:
  Terminal(int rows, int columns)
      : rows_(rows),
        columns_(columns),
        bottom_(rows),
        cells_(static_cast<std::size_t>(rows * columns), " ") {}

  Seen step(std::string_view bytes) {
    Seen seen;
    for (std::size_t i = 0; i < bytes.size();) i = token(bytes, i, seen);
    return seen;
  }

  const std::string& at(int row, int column) const {
    return cells_[static_cast<std::size_t>((row - 1) * columns_ + column - 1)];
  }
  bool cursorVisible() const { return visible_; }
  const std::string& error() const { return error_; }

 private:
  std::string& cell(int row, int column) {
    return cells_[static_cast<std::size_t>((row - 1) * columns_ + column - 1)];
  }
  void moved(Seen& seen, std::pair<int, int> from) {
    pending_ = false;
    if (visible_ && from != std::pair{row_, column_}) seen.jumped = true;
  }
  void lineFeed() {
    if (row_ != bottom_) {
      row_ = std::min(rows_, row_ + 1);
      return;
    }
    for (int r = 1; r < bottom_; ++r) {
      for (int c = 1; c <= columns_; ++c) cell(r, c) = at(r + 1, c);
    }
    for (int c = 1; c <= columns_; ++c) cell(bottom_, c) = " ";
  }

  std::size_t token(std::string_view bytes, std::size_t i, Seen& seen) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (b == '\b' || b == '\r' || b == '\n') {
      const std::pair from{row_, column_};
      if (b == '\b') column_ = std::max(1, column_ - 1);
      if (b == '\r') column_ = 1;
      if (b == '\n') lineFeed();
      moved(seen, from);
      return i + 1;
    }
    if (b == 0x1b) return escape(bytes, i, seen);
    if (b < 0x20 || b == 0x7f) {
      error_ = "control byte " + std::to_string(b);
      return bytes.size();
    }
    const std::size_t length = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    const std::string glyph(bytes.substr(i, length));
    if (pending_) {
      error_ = "autowrap relied on";
      return bytes.size();
    }
    if (at(row_, column_) != glyph) {
      cell(row_, column_) = glyph;
      if (visible_) seen.drew = true;
    } else if (visible_) {
      seen.jumped = true;  // a cell written over as it was: a move
    }
    if (column_ == columns_) {
      pending_ = true;
    } else {
      ++column_;
    }
    return i + length;
  }

  std::size_t escape(std::string_view bytes, std::size_t i, Seen& seen) {
    if (i + 1 >= bytes.size()) {
      error_ = "ESC at the end";
      return bytes.size();
    }
    const char kind = bytes[i + 1];
    if (kind == '7') {
      saved_ = {row_, column_};
      return i + 2;
    }
    if (kind == '8') {
      const std::pair from{row_, column_};
      row_ = saved_.first, column_ = saved_.second;
      moved(seen, from);
      return i + 2;
    }
    if (kind == ']') {
      const std::size_t bell = bytes.find('\a', i);
      return bell == std::string_view::npos ? bytes.size() : bell + 1;
    }
    if (kind != '[') {
      error_ = std::string("ESC ") + kind;
      return bytes.size();
    }
    std::size_t end = i + 2;
    while (end < bytes.size() && !(bytes[end] >= 0x40 && bytes[end] <= 0x7e)) ++end;
    if (end == bytes.size()) {
      error_ = "a sequence cut short";
      return bytes.size();
    }
    const std::string params(bytes.substr(i + 2, end - i - 2));
    csi(params, bytes[end], seen);
    return end + 1;
  }

  void csi(const std::string& params, char final, Seen& seen) {
    if (params == "?25") {
      if (final == 'l') visible_ = false;
      if (final == 'h') visible_ = true;
      return;
    }
    // Colours, cursor shapes and modes move nothing.
    if (final == 'm' || final == 'q' || params.starts_with('?')) return;
    std::vector<int> numbers{0};
    for (char c : params) {
      if (c == ';') {
        numbers.push_back(0);
      } else if (std::isdigit(static_cast<unsigned char>(c))) {
        numbers.back() = numbers.back() * 10 + (c - '0');
      }
    }
    const int n = std::max(1, numbers[0]);
    const int second = numbers.size() > 1 ? std::max(1, numbers[1]) : 1;
    const std::pair from{row_, column_};
    switch (final) {
      case 'A':
        row_ = std::max(1, row_ - n);
        break;
      case 'B':
        row_ = std::min(row_ <= bottom_ ? bottom_ : rows_, row_ + n);
        break;
      case 'C':
        column_ = std::min(columns_, column_ + n);
        break;
      case 'D':
        column_ = std::max(1, column_ - n);
        break;
      case 'G':
        column_ = std::min(columns_, n);
        break;
      case 'H':
        row_ = std::min(rows_, n), column_ = std::min(columns_, second);
        break;
      case 'r':
        bottom_ = numbers.size() > 1 ? second : rows_;
        row_ = column_ = 1;
        break;
      case 'J':
        std::fill(cells_.begin(), cells_.end(), " ");
        return;
      case 'K':
        for (int c = column_; c <= columns_; ++c) {
          if (at(row_, c) != " " && visible_) seen.drew = true;
          cell(row_, c) = " ";
        }
        pending_ = false;
        return;
      default:
        error_ = "CSI " + params + final;
        return;
    }
    moved(seen, from);
  }

  int rows_, columns_, bottom_;
  std::vector<std::string> cells_;
  int row_ = 1, column_ = 1;
  bool pending_ = false;
  bool visible_ = true;
  std::pair<int, int> saved_{1, 1};
  std::string error_;
};

struct Rig {
  Screen screen;
  Renderer renderer{TerminalTraits{}, 1, 1};
  Terminal terminal{25, 80};

  // One step: what the shown cursor was seen doing, with the terminal checked to show the
  // screen (the emulator's verdicts stand on its cells being right).
  Seen step() {
    std::string out;
    renderer.render(screen, TerminalSize{25, 80}, out);
    last = out;
    const Seen seen = terminal.step(out);
    EXPECT_EQ(terminal.error(), "");
    for (int r = 1; r <= 25; ++r) {
      for (int c = 1; c <= 80; ++c) {
        if (terminal.at(r, c) != glyphOf(screen.at(r, c).ch)) {
          ADD_FAILURE() << "the terminal does not show the screen at " << r << "," << c;
          return seen;
        }
      }
    }
    EXPECT_EQ(terminal.cursorVisible(), screen.cursorShape() != CursorShape::Hidden);
    return seen;
  }

  std::string last;
};

// Text on a few rows and a prompt on row 24 with the cursor behind it, drawn.
void prompt(Rig& rig) {
  rig.screen.writeText("    A first row of text");
  rig.screen.endLine();
  rig.screen.writeText("a second, longer row of text, beyond the middle of the screen");
  rig.screen.place(24, 1);
  rig.screen.putText("A prompt ? ");
  rig.screen.setCursorShape(CursorShape::Underline);
  rig.step();
}

TEST(CursorHiding, ShownOnlyWhereItMovesOrPrintsOnFromWhereItStands) {
  struct Case {
    const char* name;
    void (*change)(Screen&);
    bool hidden;  // the step hides the cursor while it draws
  };
  const Case cases[] = {
      {"typed at the cursor", [](Screen& s) { s.putText("ab"); }, false},
      {"the cursor moved alone", [](Screen& s) { s.place(2, 10); }, false},
      {"typed at the cursor, then the cursor elsewhere",
       [](Screen& s) {
         s.putText("ab");
         s.place(1, 5);
       },
       true},
      {"typed at the cursor, then the cursor back",
       [](Screen& s) {
         s.putText("ab");
         s.place(24, 11);
       },
       true},
      {"a change away from the cursor",
       [](Screen& s) {
         s.place(2, 30);
         s.putChar('X');
         s.place(24, 12);
       },
       true},
      {"a line end that scrolls", [](Screen& s) { s.endLine(); }, false},
      {"a line end that scrolls, then text on the new row",
       [](Screen& s) {
         s.endLine();
         s.putText("next");
       },
       true},
  };
  for (const Case& c : cases) {
    Rig rig;
    prompt(rig);
    c.change(rig.screen);
    const Seen seen = rig.step();
    EXPECT_FALSE(seen.drew && seen.jumped)
        << c.name
        << ": the shown cursor jumped while drawing: " << testing::PrintToString(rig.last);
    EXPECT_EQ(rig.last.find("\x1b[?25l") != std::string::npos, c.hidden)
        << c.name << ": " << testing::PrintToString(rig.last);
  }
}

// Random steps of the kinds the console makes, none of them drawn with a shown cursor that
// jumps. Byte 0 is left out: it shows as the blank it may replace, so that the terminal could
// not tell its printing from a move.
TEST(CursorHiding, NeverSeenJumpingInRandomSteps) {
  for (const unsigned seed : {1u, 2u, 3u}) {
    std::mt19937 random(seed);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    Rig rig;
    prompt(rig);
    for (int step = 0; step < 1500; ++step) {
      for (int op = 0, ops = 1 + pick(3); op < ops; ++op) {
        Screen& s = rig.screen;
        switch (pick(9)) {
          case 0:
            if (pick(6) == 0) s.clear();
            break;
          case 1:
            s.endLine();
            break;
          case 2:
            s.place(1 + pick(24), 1 + pick(80));
            break;
          case 3:
            s.setKeyLabels(!s.keyLabels());
            break;
          case 4:
            s.writeText(std::string(static_cast<std::size_t>(1 + pick(12)),
                                    static_cast<char>('a' + pick(26))));
            break;
          case 5:
            s.putChar(static_cast<std::uint8_t>(1 + pick(255)));
            break;
          case 6: {
            const int row = s.cursorRow(), column = s.cursorColumn();
            s.place(1 + pick(24), 1 + pick(80));
            s.putChar(static_cast<std::uint8_t>('A' + pick(26)));
            s.place(row, column);
            break;
          }
          case 7:
            s.setCursorShape(static_cast<CursorShape>(pick(3)));
            break;
          default:
            s.putText(" ");
            break;
        }
      }
      const Seen seen = rig.step();
      ASSERT_FALSE(seen.drew && seen.jumped)
          << "seed " << seed << " step " << step << ": " << testing::PrintToString(rig.last);
      if (HasFailure()) return;
    }
  }
}

}  // namespace
}  // namespace console
