// The line editor fed with key scripts, checked on the screen model.

#include "console/screen/line_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace console {
namespace {

using Kind = Key::Kind;
constexpr Key k(Kind kind) {
  return Key{kind, 0};
}
constexpr Key ch(char c) {
  return Key::character(static_cast<std::uint8_t>(c));
}

struct Editing {
  Screen screen;
  LineEditor editor;
  LineEditor::Outcome last = LineEditor::Outcome::Editing;

  explicit Editing(int row = 10, int column = 1, std::string_view prompt = "? ")
      : screen(placed(row, column, prompt)), editor(screen, true) {}

  static Screen placed(int row, int column, std::string_view prompt) {
    Screen s;
    s.place(row, column);
    s.putText(prompt);
    return s;
  }
  // Each character arrives alone, as typed by hand.
  Editing& type(std::string_view text) {
    for (char c : text) last = editor.feed(ch(c), false);
    return *this;
  }
  // Characters that arrived together.
  Editing& burst(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i)
      last = editor.feed(ch(text[i]), i + 1 < text.size());
    return *this;
  }
  Editing& press(Key key) {
    last = editor.feed(key, false);
    return *this;
  }
  Editing& press(std::initializer_list<Key> keys) {
    for (Key key : keys) press(key);
    return *this;
  }
  std::pair<int, int> cursor() const { return {screen.cursorRow(), screen.cursorColumn()}; }
};

TEST(LineEditor, OverwriteIsTheDefaultAndInsertTogglesWithEitherKey) {
  Editing e;
  e.type("abcdef").press(k(Kind::Home)).type("XY");
  EXPECT_EQ(e.editor.line(), "XYcdef");
  e.press(k(Kind::Insert)).type("12");
  EXPECT_EQ(e.editor.line(), "XY12cdef");
  EXPECT_TRUE(e.editor.insertMode());
  e.press(ch(18)).type("!");
  EXPECT_EQ(e.editor.line(), "XY12!def");
  EXPECT_EQ(e.screen.rowText(10), "? XY12!def");
  EXPECT_EQ(e.cursor(), (std::pair{10, 8}));
  // Moving switches insert mode off; typing past the end grows the line.
  e.press(k(Kind::Insert)).press(k(Kind::End)).type("gh");
  EXPECT_FALSE(e.editor.insertMode());
  EXPECT_EQ(e.editor.line(), "XY12!defgh");
}

// What each key does to insert mode, with insert mode on and off: the moving and clearing keys
// and Ctrl-J end it, Insert and Ctrl-R switch it, the others leave it.
TEST(LineEditor, WhichKeysEndInsertMode) {
  enum class Effect { Unchanged, Off, Switched };
  const struct {
    const char* name;
    Key key;
    Effect effect;
  } cases[] = {
      {"Backspace", ch(8), Effect::Unchanged},
      {"Delete", k(Kind::Delete), Effect::Unchanged},
      {"Tab", ch(9), Effect::Unchanged},
      {"Insert", k(Kind::Insert), Effect::Switched},
      {"Ctrl-R", ch(18), Effect::Switched},
      {"Ctrl-T", ch(20), Effect::Unchanged},
      {"Left", k(Kind::Left), Effect::Off},
      {"Ctrl-]", ch(29), Effect::Off},
      {"Right", k(Kind::Right), Effect::Off},
      {"Ctrl-\\", ch(28), Effect::Off},
      {"Home", k(Kind::Home), Effect::Off},
      {"Ctrl-K", ch(11), Effect::Off},
      {"End", k(Kind::End), Effect::Off},
      {"Ctrl-N", ch(14), Effect::Off},
      {"Ctrl-Left", k(Kind::CtrlLeft), Effect::Off},
      {"Ctrl-B", ch(2), Effect::Off},
      {"Ctrl-Right", k(Kind::CtrlRight), Effect::Off},
      {"Ctrl-F", ch(6), Effect::Off},
      {"Ctrl-End", k(Kind::CtrlEnd), Effect::Off},
      {"Ctrl-E", ch(5), Effect::Off},
      {"Esc", ch(27), Effect::Off},
      {"Ctrl-U", ch(21), Effect::Off},
      {"Ctrl-J, the line feed", ch(10), Effect::Off},
      {"a bell key (Up)", k(Kind::Up), Effect::Unchanged},
      {"a bell code (Ctrl-G)", ch(7), Effect::Unchanged},
      {"a silent key (F1)", Key{Kind::Function, 1}, Effect::Unchanged},
      {"a typed character", ch('x'), Effect::Unchanged},
      {"a typed control code (Ctrl-S)", ch(19), Effect::Unchanged},
  };
  for (const auto& c : cases) {
    for (const bool insert : {true, false}) {
      Editing e;
      e.type("abcdef").press({k(Kind::Left), k(Kind::Left), k(Kind::Left)});
      if (insert) e.press(k(Kind::Insert));
      ASSERT_EQ(e.editor.insertMode(), insert);
      e.press(c.key);
      const bool after = c.effect == Effect::Unchanged ? insert
                         : c.effect == Effect::Off     ? false
                                                       : !insert;
      EXPECT_EQ(e.editor.insertMode(), after)
          << c.name << (insert ? ", insert on" : ", insert off");
    }
  }
}

TEST(LineEditor, DeletingKeys) {
  struct Case {
    const char* name;
    std::string typed;
    std::vector<Key> keys;
    std::string line;
    std::size_t cursor;
  };
  const Case cases[] = {
      {"backspace before the cursor", "abc", {ch(8)}, "ab", 2},
      {"backspace at 0 deletes the first character", "abc", {k(Kind::Home), ch(8)}, "bc", 0},
      {"backspace on an empty line", "", {ch(8)}, "", 0},
      {"delete under the cursor", "abc", {k(Kind::Home), k(Kind::Delete)}, "bc", 0},
      {"delete at the end does nothing", "abc", {k(Kind::Delete)}, "abc", 3},
      {"ctrl-end deletes to the end", "abcdef", {k(Kind::Left), k(Kind::Left), ch(5)}, "abcd", 4},
      {"esc deletes the line", "abcdef", {k(Kind::Left), ch(27)}, "", 0},
      {"ctrl-u is esc", "abc", {ch(21)}, "", 0},
  };
  for (const Case& c : cases) {
    Editing e;
    e.type(c.typed);
    for (Key key : c.keys) e.press(key);
    EXPECT_EQ(e.editor.line(), c.line) << c.name;
    EXPECT_EQ(e.editor.cursor(), c.cursor) << c.name;
    // What is shown is the line, with the old characters blanked.
    EXPECT_EQ(e.screen.rowText(10), c.line.empty() ? "?" : "? " + c.line) << c.name;
    EXPECT_EQ(e.cursor(), (std::pair{10, 3 + static_cast<int>(c.cursor)})) << c.name;
  }
}

TEST(LineEditor, MovingKeysAndTheirControlCodes) {
  const std::string line = "foo  bar-baz 42";
  struct Case {
    std::vector<Key> keys;
    std::size_t cursor;
  };
  const Case cases[] = {
      {{k(Kind::Home)}, 0},
      {{ch(11)}, 0},
      {{k(Kind::Home), k(Kind::End)}, 15},
      {{k(Kind::Home), ch(14)}, 15},
      {{k(Kind::Left)}, 14},
      {{ch(29), ch(29)}, 13},
      {{k(Kind::Home), k(Kind::Right)}, 1},
      {{k(Kind::Home), ch(28)}, 1},
      {{k(Kind::Home), k(Kind::Left)}, 0},
      {{k(Kind::CtrlLeft)}, 13},
      {{ch(2), ch(2)}, 9},
      {{k(Kind::CtrlLeft), k(Kind::CtrlLeft), k(Kind::CtrlLeft)}, 5},
      {{k(Kind::Left), k(Kind::Left), k(Kind::Left), k(Kind::CtrlLeft)}, 9},
      {{k(Kind::Home), k(Kind::CtrlRight)}, 5},
      {{k(Kind::Home), ch(6), ch(6)}, 9},
      {{k(Kind::Home), ch(6), ch(6), ch(6), ch(6)}, 15},
  };
  for (const Case& c : cases) {
    Editing e;
    e.type(line);
    for (Key key : c.keys) e.press(key);
    EXPECT_EQ(e.editor.cursor(), c.cursor) << ::testing::PrintToString(c.cursor);
    EXPECT_EQ(e.editor.line(), line);
    EXPECT_EQ(e.cursor(), (std::pair{10, 3 + static_cast<int>(c.cursor)}));
  }
}

TEST(LineEditor, TabAndRightAtTheEndTypeBlanks) {
  Editing e;
  e.type("abc").press(ch(9));
  EXPECT_EQ(e.editor.line(), "abc     ");
  e.press(ch(9));
  EXPECT_EQ(e.editor.line(), std::string("abc") + std::string(13, ' '));
  Editing r;
  r.type("ab").press(k(Kind::Right));
  EXPECT_EQ(r.editor.line(), "ab ");
  EXPECT_EQ(r.editor.cursor(), 3u);
}

TEST(LineEditor, TheLengthLimitRefusesWholeBatches) {
  Editing e(1, 1, "");
  e.burst(std::string(255, 'a'));
  EXPECT_EQ(e.editor.line().size(), 255u);
  EXPECT_EQ(e.editor.takeBells(), 0);
  e.type("b");
  EXPECT_EQ(e.editor.line(), std::string(255, 'a'));
  EXPECT_EQ(e.editor.takeBells(), 1);
  // Overwriting inside a full line still works.
  e.press(k(Kind::Home)).type("xyz");
  EXPECT_EQ(e.editor.line(), "xyz" + std::string(252, 'a'));

  // 250 characters plus a batch of 10 would pass 255: all ten are refused with one bell.
  Editing b(1, 1, "");
  b.burst(std::string(250, 'c'));
  b.burst("0123456789");
  EXPECT_EQ(b.editor.line(), std::string(250, 'c'));
  EXPECT_EQ(b.editor.takeBells(), 1);
  b.type("12345");
  EXPECT_EQ(b.editor.line().size(), 255u);
  // 300 arriving at once form batches of 16: the 16th and 17th (to 256) are refused, the
  // 18th as well, and the last one of 12 fits again.
  Editing c(1, 1, "");
  c.burst(std::string(300, 'q'));
  EXPECT_EQ(c.editor.line().size(), 252u);
  EXPECT_EQ(c.editor.takeBells(), 3);
}

TEST(LineEditor, BellKeysAndSilentKeys) {
  Editing e;
  e.type("ab");
  for (Key key : {k(Kind::Up), k(Kind::Down), k(Kind::PgUp), k(Kind::PgDn), k(Kind::CtrlHome),
                  k(Kind::CtrlPgUp), k(Kind::CtrlPgDn), k(Kind::ShiftTab), k(Kind::CtrlPrtSc),
                  k(Kind::BellOnly), k(Kind::Unencodable), ch(0), ch(7), ch(12), ch(30), ch(31)}) {
    e.press(key);
    EXPECT_EQ(e.editor.takeBells(), 1);
  }
  for (Key key : {Key{Kind::Function, 1}, Key{Kind::Function, 12}, k(Kind::Ignored), ch(10)}) {
    e.press(key);
    EXPECT_EQ(e.editor.takeBells(), 0);
  }
  EXPECT_EQ(e.editor.line(), "ab");
  EXPECT_EQ(e.cursor(), (std::pair{10, 5}));
  // Control codes that are typed characters are stored and shown like any other.
  e.type("\x01\x1a");
  EXPECT_EQ(e.editor.line(), "ab\x01\x1a");
}

TEST(LineEditor, EnterAndBreakEndTheInput) {
  Editing e;
  e.type("12").press(k(Kind::Home)).press(ch(13));
  EXPECT_EQ(e.last, LineEditor::Outcome::Enter);
  EXPECT_EQ(e.editor.line(), "12");
  EXPECT_EQ(e.cursor(), (std::pair{10, 3}));
  Editing b;
  b.type("12").press(ch(3));
  EXPECT_EQ(b.last, LineEditor::Outcome::Break);
  Editing pc;
  pc.press(k(Kind::CtrlBreak));
  EXPECT_EQ(pc.last, LineEditor::Outcome::Break);
}

TEST(LineEditor, ALineThatReachesColumn80PutsTheCursorOnTheNextRow) {
  Editing e(10, 1, "? ");
  e.type(std::string(78, 'x'));
  EXPECT_EQ(e.screen.rowText(10), "? " + std::string(78, 'x'));
  EXPECT_EQ(e.cursor(), (std::pair{11, 1}));
  e.press(k(Kind::Left));
  EXPECT_EQ(e.cursor(), (std::pair{10, 80}));
  e.press(k(Kind::End));
  EXPECT_EQ(e.cursor(), (std::pair{11, 1}));
  e.type("yz");
  EXPECT_EQ(e.screen.rowText(11), "yz");
  e.press(ch(8)).press(ch(8));
  EXPECT_EQ(e.screen.rowText(11), "");
  EXPECT_EQ(e.cursor(), (std::pair{11, 1}));
}

TEST(LineEditor, APromptEndingInColumn80StartsTheLineOnTheNextRow) {
  Editing e(24, 1, std::string(78, 'p') + "? ");
  EXPECT_EQ(e.screen.scrolls(), 1u);
  EXPECT_EQ(e.screen.rowText(23), std::string(78, 'p') + "?");
  EXPECT_EQ(e.cursor(), (std::pair{24, 1}));
  e.type("ok");
  EXPECT_EQ(e.screen.rowText(24), "ok");
}

TEST(LineEditor, TypingPastColumn80OnTheBottomRowScrollsAndKeepsTheOrigin) {
  Editing e(24, 1, "? ");
  e.burst(std::string(100, 'a'));
  EXPECT_EQ(e.screen.scrolls(), 1u);
  EXPECT_EQ(e.screen.rowText(23), "? " + std::string(78, 'a'));
  EXPECT_EQ(e.screen.rowText(24), std::string(22, 'a'));
  e.press(k(Kind::Home));
  EXPECT_EQ(e.cursor(), (std::pair{23, 3}));
  e.press(ch(27));
  EXPECT_EQ(e.screen.rowText(23), "?");
  EXPECT_EQ(e.screen.rowText(24), "");
  EXPECT_EQ(e.cursor(), (std::pair{23, 3}));
  // Filling the bottom row exactly: the cursor's cell is below the window, so it scrolls.
  Editing f(24, 1, "? ");
  f.type(std::string(78, 'b'));
  EXPECT_EQ(f.screen.scrolls(), 1u);
  EXPECT_EQ(f.screen.rowText(23), "? " + std::string(78, 'b'));
  EXPECT_EQ(f.cursor(), (std::pair{24, 1}));
}

TEST(LineEditor, CtrlTSwitchesTheKeyLabelLine) {
  Editing e;
  e.type("a").press(ch(20));
  EXPECT_TRUE(e.screen.keyLabels());
  EXPECT_EQ(e.screen.rowText(25).substr(0, 10), "1       2 ");
  EXPECT_EQ(e.cursor(), (std::pair{10, 4}));
  e.press(ch(20));
  EXPECT_EQ(e.screen.rowText(25), "");
  EXPECT_EQ(e.editor.line(), "a");
}

TEST(LineEditor, FinishAtEndPlacesThePendingBatch) {
  Editing e;
  e.editor.feed(ch('a'), true);
  e.editor.feed(ch('b'), true);
  e.editor.finishAtEnd();
  EXPECT_EQ(e.editor.line(), "ab");
  EXPECT_EQ(e.cursor(), (std::pair{10, 5}));
}

TEST(LineEditor, NothingIsDrawnWhenTheLineIsNotShown) {
  Screen screen;
  screen.place(5, 5);
  LineEditor editor(screen, false);
  for (char c : std::string("hello")) editor.feed(ch(c), false);
  editor.feed(k(Kind::Home), false);
  EXPECT_EQ(editor.line(), "hello");
  EXPECT_EQ(screen.dump(), std::string(25, '\n'));
  EXPECT_EQ(screen.cursorRow(), 5);
  EXPECT_EQ(screen.cursorColumn(), 5);
}

// What a hidden editor, fed `keys` one by one, makes of them up to Enter: the line, the keys
// taken, and whether it ended on Enter without a bell.
struct EditedLine {
  std::string line;
  std::size_t keys = 0;
  bool enterWithoutBell = false;
};
EditedLine editedLine(std::string_view keys) {
  Screen screen;
  LineEditor editor(screen, false);
  LineEditor::Outcome outcome = LineEditor::Outcome::Editing;
  EditedLine edited;
  while (outcome == LineEditor::Outcome::Editing && edited.keys < keys.size()) {
    outcome = editor.feed(ch(keys[edited.keys]), edited.keys + 1 < keys.size());
    ++edited.keys;
  }
  edited.line = editor.line();
  edited.enterWithoutBell = outcome == LineEditor::Outcome::Enter && editor.takeBells() == 0;
  return edited;
}

// A line of plain typing, taken in one piece, is the line a hidden editor makes of the same
// keys, with no bell; anything else is left to the editor.
TEST(LineEditor, PlainLineIsTheEditorsLine) {
  const std::string longest(LineEditor::kMaxLength, 'x');
  struct Case {
    std::string keys;
    bool plain;
  };
  const Case cases[] = {
      {"\r", true},
      {"0\rnext line", true},
      {"\n\nred\r", true},               // line feeds before it
      {"a b\x01\x1a~\x7f\xff\r", true},  // control codes that type themselves, DEL, 255
      {longest + "\r", true},            // as long as a line can be
      {"\n" + longest + "\r", true},     // the line feed is no part of it
      {longest + "x\r", false},          // one more: the editor refuses the batch
      {"ab", false},                     // not read up to Enter
      {"a\nb\r", false},                 // a line feed inside
      {"ab\bc\r", false},                // Backspace
      {"\x12"
       "ab\r",
       false},               // Insert
      {"a\tb\r", false},     // Tab
      {"\tred\r", false},    // Tab first: eight blanks
      {"\n\tred\r", false},  // and after a line feed
      {"\x1bred\r", false},  // Esc first: clears a line that is empty
      {"re\x1b"
       "d\r",
       false},            // Esc inside
      {"\x03\r", false},  // Ctrl-C
      {"\x0b\r", false},  // Ctrl-K (Home) on an empty line
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.keys));
    const auto plain = LineEditor::plainLine(c.keys);
    ASSERT_EQ(plain.has_value(), c.plain);
    if (!plain) continue;
    const EditedLine edited = editedLine(c.keys);
    EXPECT_TRUE(edited.enterWithoutBell);
    EXPECT_EQ(plain->line, edited.line);
    EXPECT_EQ(plain->keys, edited.keys);
  }
}

// Every byte as the first key, after a line feed, and inside a line: where the line is taken in
// one piece, it is the editor's line of the same keys.
TEST(LineEditor, PlainLineAgreesWithTheEditorForEveryByte) {
  int plainLines = 0;
  for (int b = 0; b < 256; ++b) {
    const std::string key(1, static_cast<char>(b));
    for (const std::string& keys :
         {key + "ab\r", "\n" + key + "ab\r", "a" + key + "b\r", key + "\r"}) {
      const auto plain = LineEditor::plainLine(keys);
      if (!plain) continue;
      ++plainLines;
      SCOPED_TRACE(testing::PrintToString(keys));
      const EditedLine edited = editedLine(keys);
      EXPECT_TRUE(edited.enterWithoutBell);
      EXPECT_EQ(plain->line, edited.line);
      EXPECT_EQ(plain->keys, edited.keys);
    }
  }
  // Most bytes type themselves, so most of these lines are plain.
  EXPECT_GT(plainLines, 4 * 200);
}

}  // namespace
}  // namespace console
