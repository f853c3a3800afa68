// The program in a pseudo-terminal of 80x25, its output emulated by libvterm: what the user
// sees, where the cursor is, and the terminal given back on every way out.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "pty_session.h"
#include "support/menu_text.h"

namespace pty_test {
namespace {

const char* const kPrompt = "What would you like to do today Master ?";
const char* const kKeyLabels =
    "1       2       3       4       5       6       7       8       9       10";

// Rows 2 to 23 of the menu as the screen shows them; row 1 is the credits line.
std::vector<std::string> menuRowsBelowCredits() {
  std::vector<std::string> rows;
  for (std::size_t i = 1; i < testing_support::kMenuRows.size(); ++i) {
    rows.push_back(testing_support::menuRowOnScreen(i));
  }
  return rows;
}
const std::vector<std::string> kMenuRows = menuRowsBelowCredits();

std::string menuScreen() {
  std::string out;
  for (const std::string& row : kMenuRows) out += row + "\n";
  return out;
}

// Starts the program and waits for the menu's prompt.
void startAtMenu(Session& session) {
  ASSERT_TRUE(session.waitForRow(24, kPrompt)) << session.dump();
  ASSERT_TRUE(session.waitUntil([&] { return session.cursor().visible; }));
}

// Rows from..to of the emulated screen, one per line.
std::string rows(const Session& session, int from, int to) {
  std::string out;
  for (int r = from; r <= to; ++r) out += session.row(r) + "\n";
  return out;
}

// What a shell does next: a line feed on the last row must scroll the whole screen.
void expectWholeScreenScrolls(Session& session) {
  session.emulate("\x1b[25;1HZ\n");
  EXPECT_EQ(session.row(24), "Z") << "a scroll region was left behind";
}

// After a continue: raw mode again and the screen as it was, the cursor at the prompt's
// answer column (42) and shown.
bool takenAgainAsBefore(const Session& session, const std::string& before) {
  return !sameSettings(session.settings(), session.initialSettings()) && session.dump() == before &&
         session.cursorColumn() == 42 && session.cursor().visible;
}

void expectGivenBack(Session& session) {
  EXPECT_TRUE(sameSettings(session.settings(), session.initialSettings()))
      << "now " << describeSettings(session.settings()) << ", before "
      << describeSettings(session.initialSettings());
  EXPECT_TRUE(session.cursor().visible);
  EXPECT_EQ(session.cursor().shape, 1) << "cursor shape not reset";  // libvterm's block
  expectWholeScreenScrolls(session);
}

TEST(Terminal, MenuScreen) {
  Session session;
  startAtMenu(session);
  EXPECT_EQ(session.row(1).size(), 69u);
  EXPECT_EQ(rows(session, 2, 23), menuScreen());
  EXPECT_EQ(session.row(25), "");
  EXPECT_EQ(session.firstCellNotGreyOnBlack(), "");
  // While input waits: the underline cursor right after the prompt.
  EXPECT_EQ(session.cursorRow(), 24);
  EXPECT_EQ(session.cursorColumn(), 42);
  EXPECT_TRUE(session.cursor().visible);
  EXPECT_EQ(session.cursor().shape, 2);  // underline
}

TEST(Terminal, RefusedSelectionScrollsTheMenu) {
  Session session;
  startAtMenu(session);
  session.send("c,r\r");
  ASSERT_TRUE(session.waitForRow(23, "Redo from start")) << session.dump();
  ASSERT_TRUE(session.waitUntil([&] { return session.cursorColumn() == 42; }));
  std::string want;
  for (std::size_t i = 2; i < kMenuRows.size(); ++i) want += kMenuRows[i] + "\n";
  want += std::string(kPrompt) + " c,r\n\nRedo from start\n" + kPrompt + "\n\n";
  EXPECT_EQ(rows(session, 1, 25), want);
  EXPECT_EQ(session.cursorRow(), 24);
  EXPECT_EQ(session.firstCellNotGreyOnBlack(), "");
}

// GNU screen (and vt100) erase in the terminal's default colours: every cell of the grid must
// be written black, after the menu and after the window has scrolled.
TEST(Terminal, WithoutBackgroundColourEraseEveryCellIsBlack) {
  for (const char* term : {"screen", "screen-256color", "vt100"}) {
    SCOPED_TRACE(term);
    SessionOptions options;
    options.term = term;
    options.backgroundColourErase = false;
    Session session(options);
    startAtMenu(session);
    EXPECT_EQ(session.firstCellNotGreyOnBlack(), "") << "after the menu";
    session.send("c,r\r");
    ASSERT_TRUE(session.waitForRow(23, "Redo from start")) << session.dump();
    ASSERT_TRUE(session.waitUntil([&] { return session.cursorColumn() == 42; }));
    EXPECT_EQ(session.firstCellNotGreyOnBlack(), "") << "after a scroll";
    session.send("abc");
    ASSERT_TRUE(session.waitForRow(24, std::string(kPrompt) + " abc"));
    session.send("\x1b");  // Esc: the line erased
    ASSERT_TRUE(session.waitForRow(24, kPrompt));
    EXPECT_EQ(session.firstCellNotGreyOnBlack(), "") << "after an erased line";
  }
  // The same emulator shows what bce terminals are sent: erasing, so blanks not written.
  SessionOptions options;
  options.backgroundColourErase = false;
  Session session(options);
  startAtMenu(session);
  EXPECT_NE(session.firstCellNotGreyOnBlack(), "");
}

// rxvt-unicode draws the cursor in its foreground, black when stock: light grey for the run,
// and the terminal's own colour given back on the way out, a signal's included.
TEST(Terminal, RxvtCursorColourSetForTheRunAndGivenBack) {
  const struct {
    const char* colorFgBg;
    const char* answer;
    const char* back;
  } cases[] = {
      {"0;default;15", "", "0"},  // no answer to the query, as rxvt-unicode gives none
      {"", "\x1b]12;rgb:0000/0000/0000\a", "rgb:0000/0000/0000"},
  };
  for (const auto& c : cases) {
    for (const bool bySignal : {false, true}) {
      SCOPED_TRACE(std::string(c.back) + (bySignal ? " SIGTERM" : " normal end"));
      SessionOptions options;
      options.term = "rxvt-unicode-256color";
      options.colorFgBg = c.colorFgBg;
      options.cursorColourAnswer = c.answer;
      Session session(options);
      startAtMenu(session);
      const std::string& out = session.output();
      EXPECT_EQ(out.find("\x1b]12;?\a"), 0u) << "asked first";
      EXPECT_NE(out.find("\x1b]12;7\a"), std::string::npos) << "light grey for the run";
      if (bySignal) {
        kill(session.pid(), SIGTERM);
      } else {
        session.send("w\r");
      }
      ASSERT_TRUE(session.nextStatus().has_value());
      const std::string back = std::string("\x1b]12;") + c.back + "\a";
      EXPECT_NE(out.rfind(back), std::string::npos) << "not given back";
      EXPECT_GT(out.rfind(back), out.rfind("\x1b]12;7\a"));
    }
  }
  // Another terminal's cursor colour is left alone, even with COLORFGBG set.
  SessionOptions options;
  options.colorFgBg = "0;default;15";
  Session session(options);
  startAtMenu(session);
  session.send("w\r");
  ASSERT_TRUE(session.nextStatus().has_value());
  EXPECT_EQ(session.output().find("\x1b]"), std::string::npos);
}

// mlterm (3.9) draws its underline cursor in its default foreground, black when stock, and
// heeds no OSC 12 or OSC 112; it answers OSC 10;? and takes that colour back by OSC 10. Found
// by TERM or by MLTERM; inside tmux, whose default foreground is its own, it is left alone.
TEST(Terminal, MltermForegroundSetForTheRunAndGivenBack) {
  using Environment = std::vector<std::pair<std::string, std::string>>;
  const std::string black = "rgb:0000/0000/0000";
  const std::string answer = "\x1b]10;" + black + "\x1b\\";  // as mlterm ends it, with ST
  const struct {
    const char* name;
    const char* term;
    Environment environment;
    std::string answer;
    bool asked;
    bool set;
  } cases[] = {
      {"TERM mlterm", "mlterm", {}, answer, true, true},
      {"MLTERM, TERM xterm", "xterm-256color", {{"MLTERM", "3.9.0"}}, answer, true, true},
      {"no answer", "mlterm", {}, "", true, false},
      {"inside tmux",
       "screen-256color",
       {{"MLTERM", "3.9.0"}, {"TMUX", "/tmp/tmux-0/default,1,0"}},
       answer,
       false,
       false},
  };
  const std::string run = "\x1b]10;rgb:c0c0/c0c0/c0c0\a";
  const std::string back = "\x1b]10;" + black + "\a";
  for (const auto& c : cases) {
    for (const bool bySignal : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (bySignal ? ", SIGTERM" : ", normal end"));
      SessionOptions options;
      options.term = c.term;
      options.environment = c.environment;
      options.cursorColourAnswer = c.answer;
      Session session(options);
      startAtMenu(session);
      const std::string& out = session.output();
      EXPECT_EQ(out.find("\x1b]10;?\a") == 0, c.asked) << "asked first";
      EXPECT_EQ(out.find("\x1b]12;"), std::string::npos) << "the cursor colour it does not heed";
      if (bySignal) {
        kill(session.pid(), SIGTERM);
      } else {
        session.send("w\r");
      }
      ASSERT_TRUE(session.nextStatus().has_value());
      if (!c.set) {
        EXPECT_EQ(out.find("\x1b]10;rgb"), std::string::npos);
        continue;
      }
      const std::size_t setAt = out.find(run);
      ASSERT_NE(setAt, std::string::npos) << "light grey for the run";
      const std::size_t backAt = out.rfind(back);
      ASSERT_NE(backAt, std::string::npos) << "not given back";
      EXPECT_GT(backAt, setAt);
      EXPECT_EQ(out.find(run, setAt + 1), std::string::npos) << "set again after";
    }
  }
}

// Line editing on row 24: each step's keys, then the typed text and the cursor's column.
TEST(Terminal, TypingWithInsertOverwriteAndCursorKeys) {
  struct Step {
    const char* keys;
    const char* line;
    int column;
    int shape;  // 2 underline (overwrite), 1 block (insert)
  };
  const Step steps[] = {
      {"abc def", "abc def", 49, 2},
      {"\x1b[H", "abc def", 42, 2},        // Home (xterm)
      {"X", "Xbc def", 43, 2},             // overwrite
      {"\x1b[2~", "Xbc def", 43, 1},       // Insert
      {"YZ", "XYZbc def", 45, 1},          // insert
      {"\x1b[F", "XYZbc def", 51, 2},      // End switches insert mode off
      {"\x1b[1;5D", "XYZbc def", 48, 2},   // Ctrl-Left to "def"
      {"\x1b[1;5D", "XYZbc def", 42, 2},   // and to the first word
      {"\x1b[1;5C", "XYZbc def", 48, 2},   // Ctrl-Right
      {"\x1b[3~", "XYZbc ef", 48, 2},      // Delete
      {"\x7f", "XYZbcef", 47, 2},          // Backspace (the erase character)
      {"\x1b[1~", "XYZbcef", 42, 2},       // Home as tmux and the Linux console send it
      {"\x1b[8~", "XYZbcef", 49, 2},       // End as rxvt sends it
      {"\x1b[D\x1b[D", "XYZbcef", 47, 2},  // Left twice
      {"\x1b", "", 42, 2},                 // Esc alone deletes the line
  };
  Session session;
  startAtMenu(session);
  for (const Step& step : steps) {
    SCOPED_TRACE(step.keys);
    session.send(step.keys);
    const std::string want = std::string(kPrompt) + (*step.line ? " " : "") + step.line;
    EXPECT_TRUE(session.waitUntil([&] {
      return session.row(24) == want && session.cursorColumn() == step.column &&
             session.cursor().shape == step.shape && session.cursor().visible;
    })) << session.row(24)
        << " | column " << session.cursorColumn() << " shape " << session.cursor().shape;
  }
  EXPECT_EQ(session.cursorRow(), 24);
}

// A Left arrow whose ESC and "[D" arrive 60 ms apart, as over a slow link, is still one key.
// The program waits 100 ms after a lone ESC: a try where this test itself was held up (a
// loaded machine) and sent the rest later than 80 ms after the ESC proves nothing, and is
// made again.
TEST(Terminal, EscapeSequenceSplitBySlowLink) {
  using std::chrono::steady_clock;
  for (int attempt = 1; attempt <= 10; ++attempt) {
    SCOPED_TRACE("attempt " + std::to_string(attempt));
    Session session;
    startAtMenu(session);
    session.send("abc");
    const std::string typed = std::string(kPrompt) + " abc";
    ASSERT_TRUE(session.waitUntil([&] { return session.row(24) == typed; }));
    const auto escSent = steady_clock::now();
    session.send("\x1b");
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    session.send("[D");
    if (steady_clock::now() - escSent > std::chrono::milliseconds(80)) continue;
    EXPECT_TRUE(session.waitUntil([&] { return session.cursorColumn() == 44; }))
        << session.row(24) << " | column " << session.cursorColumn();
    session.drain(150);
    EXPECT_EQ(session.row(24), typed);
    EXPECT_EQ(session.cursorColumn(), 44);
    return;
  }
  ADD_FAILURE() << "the two parts never went out within 80 ms of each other";
}

TEST(Terminal, LineReachingColumn80) {
  Session session;
  startAtMenu(session);
  const std::string typed(39, 'x');  // from column 42 to column 80
  session.send(typed);
  // The cursor cannot stand in column 81: the window scrolls and it goes to the next row.
  ASSERT_TRUE(session.waitUntil([&] {
    return session.row(23) == std::string(kPrompt) + " " + typed && session.cursorRow() == 24 &&
           session.cursorColumn() == 1 && session.cursor().visible;
  })) << session.dump();
  EXPECT_EQ(session.row(24), "");
  session.send("y");
  ASSERT_TRUE(session.waitForRow(24, "y"));
  EXPECT_EQ(session.cursorColumn(), 2);
  EXPECT_EQ(session.row(23), std::string(kPrompt) + " " + typed);
}

TEST(Terminal, CtrlTShowsTheKeyLabelLine) {
  Session session;
  startAtMenu(session);
  session.send("\x14");
  ASSERT_TRUE(session.waitForRow(25, kKeyLabels));
  EXPECT_EQ(session.cursorRow(), 24);
  EXPECT_EQ(session.cursorColumn(), 42);
  // It stays through the scrolling of the window.
  session.send("c,r\r");
  ASSERT_TRUE(session.waitForRow(23, "Redo from start"));
  EXPECT_EQ(session.row(25).substr(0, 9), "1       2");
  session.send("\x14");
  ASSERT_TRUE(session.waitForRow(25, ""));
}

// At 80x24, the stock size of most emulators, the key-label line (row 25) is on the bottom row
// while it is on, rows 2 to 25 in view; with it off, rows 1 to 24 as the cursor needs.
TEST(Terminal, KeyLabelLineOnA24RowTerminal) {
  SessionOptions options;
  options.rows = 24;
  Session session(options);
  startAtMenu(session);
  EXPECT_EQ(session.row(1).size(), 69u) << "the credits line";
  session.send("\x14");
  ASSERT_TRUE(session.waitForRow(24, kKeyLabels)) << session.dump();
  EXPECT_EQ(rows(session, 1, 22), menuScreen());
  EXPECT_EQ(session.row(23), kPrompt);
  EXPECT_EQ(session.cursorRow(), 23);
  EXPECT_EQ(session.cursorColumn(), 42);
  // Typing and a refusal scroll the window above it.
  session.send("c,r\r");
  ASSERT_TRUE(session.waitUntil([&] {
    return session.row(22) == "Redo from start" && session.row(23) == kPrompt &&
           session.row(24) == kKeyLabels && session.cursorRow() == 23;
  })) << session.dump();
  session.send("\x14");
  ASSERT_TRUE(session.waitUntil([&] {
    return session.row(24) == kPrompt && session.cursorRow() == 24;
  })) << session.dump();
  EXPECT_EQ(session.row(23), "Redo from start");
  // On a new screen too: the drill's count prompt, row 11, on terminal row 10.
  session.send(
      "\x14"
      "c\r");
  ASSERT_TRUE(session.waitForRow(10, "How many colours shall we do ?")) << session.dump();
  EXPECT_EQ(session.cursorRow(), 10);
  EXPECT_EQ(session.row(24), kKeyLabels);
}

TEST(Terminal, BreakAtTheColourDrillsCountPrompt) {
  Session session;
  startAtMenu(session);
  session.send("c\r");
  ASSERT_TRUE(session.waitForRow(11, "How many colours shall we do ?")) << session.dump();
  session.send("12");
  ASSERT_TRUE(session.waitForRow(11, "How many colours shall we do ? 12"));
  session.send("\x03");
  ASSERT_TRUE(session.waitForRow(12, "Hit any key to return to system")) << session.dump();
  EXPECT_EQ(session.row(11), "How many colours shall we do ? 12*Break*");
  EXPECT_EQ(session.row(13), "");
  EXPECT_FALSE(session.nextStatus(100).has_value()) << "ended without waiting for a key";
  // Keys typed during the short pause before the wait are discarded: press until it ends.
  std::optional<int> status;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!status && std::chrono::steady_clock::now() < deadline) {
    session.send("q");
    status = session.nextStatus(100);
  }
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(WIFEXITED(*status));
  EXPECT_EQ(WEXITSTATUS(*status), 0);
  EXPECT_EQ(session.cursorRow(), 13);
  EXPECT_EQ(session.cursorColumn(), 1);
  EXPECT_EQ(session.row(11), "How many colours shall we do ? 12*Break*") << "text left as it is";
  EXPECT_EQ(session.firstCellNotInDefaultColours(), "") << "in the terminal's own colours";
  expectGivenBack(session);
}

TEST(Terminal, NormalEndLeavesTheClearedScreen) {
  Session session;
  startAtMenu(session);
  session.send("c,r\r");  // the window scrolls: a scroll region is in force
  ASSERT_TRUE(session.waitForRow(23, "Redo from start"));
  session.send("w\r");
  const auto status = session.nextStatus();
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
  EXPECT_EQ(rows(session, 1, 25), std::string(25, '\n'));
  // In the terminal's own colours, erased after the colours were given back (libvterm, like
  // xterm, erases in the current ones): a light terminal is light again for the shell.
  EXPECT_EQ(session.firstCellNotInDefaultColours(), "");
  EXPECT_EQ(session.cursorRow(), 1);
  EXPECT_EQ(session.cursorColumn(), 1);
  expectGivenBack(session);
}

// Signals from outside: the terminal is given back, and the parent sees the signal.
TEST(Terminal, SignalsFromOutsideGiveTheTerminalBack) {
  for (int signal : {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGSEGV}) {
    SCOPED_TRACE(strsignal(signal));
    Session session;
    startAtMenu(session);
    session.send("c,r\r");
    ASSERT_TRUE(session.waitForRow(23, "Redo from start"));
    ASSERT_TRUE(session.waitUntil([&] { return session.cursorColumn() == 42; }));
    kill(session.pid(), signal);
    const auto status = session.nextStatus();
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(WIFSIGNALED(*status));
    EXPECT_EQ(WTERMSIG(*status), signal);
    expectGivenBack(session);
  }
}

// After a signal from outside, what the shell writes next gets a row of its own: the cursor
// goes to column 1 below the lowest row the program used, scrolling when that is the bottom.
TEST(Terminal, SignalEndLeavesTheCursorBelowTheRowsUsed) {
  struct Case {
    const char* name;
    int signal;
    int rows;          // of the terminal
    const char* keys;  // typed first
    int readyRow;      // where the cursor waits once the keys are handled
    int wantRow;       // the cursor's row afterwards, at column 1
    int lastRow;       // then the lowest row used: scrolled up by one from the bottom
    std::string lastText;
  };
  const std::string typed = std::string(kPrompt) + " ab";
  const Case cases[] = {
      {"a half-typed answer at the menu", SIGTERM, 25, "ab", 24, 25, 24, typed},
      {"the key-label line on the bottom row, taken out", SIGHUP, 25, "\x14", 24, 25, 24, kPrompt},
      {"a drill's count prompt", SIGINT, 25, "c\r", 11, 12, 11, "How many colours shall we do ?"},
      {"a taller terminal", SIGTERM, 30, "\x14", 24, 25, 24, kPrompt},
      {"a 24-row terminal", SIGTERM, 24, "ab", 24, 24, 23, typed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SessionOptions options;
    options.rows = c.rows;
    Session session(options);
    startAtMenu(session);
    session.send(c.keys);
    ASSERT_TRUE(session.waitUntil([&] {
      return session.cursorRow() == c.readyRow && session.cursor().visible &&
             (c.keys[0] != 'a' || session.row(24) == typed) &&
             (c.keys[0] != '\x14' || session.row(25) == kKeyLabels);
    })) << session.dump();
    kill(session.pid(), c.signal);
    const auto status = session.nextStatus();
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(WIFSIGNALED(*status));
    EXPECT_EQ(session.cursorRow(), c.wantRow) << session.dump();
    EXPECT_EQ(session.cursorColumn(), 1);
    EXPECT_EQ(session.row(c.lastRow), c.lastText) << session.dump();
    EXPECT_EQ(session.row(c.wantRow), "");
    EXPECT_TRUE(sameSettings(session.settings(), session.initialSettings()));
  }
}

TEST(Terminal, IgnoredSignalStaysIgnored) {
  SessionOptions options;
  options.ignoredSignals = {SIGTERM};
  Session session(options);
  startAtMenu(session);
  kill(session.pid(), SIGTERM);
  session.send("c,r\r");  // handled after the signal arrived
  ASSERT_TRUE(session.waitForRow(23, "Redo from start"));
  EXPECT_FALSE(session.nextStatus(100).has_value());
  session.send("w\r");
  const auto status = session.nextStatus();
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(WIFEXITED(*status));
}

TEST(Terminal, StopAndContinue) {
  Session session;
  startAtMenu(session);
  session.send("c,r\r");
  ASSERT_TRUE(session.waitForRow(23, "Redo from start"));
  ASSERT_TRUE(session.waitUntil([&] { return session.cursorColumn() == 42; }));
  const std::string before = session.dump();

  kill(session.pid(), SIGTSTP);
  auto status = session.nextStatus();
  ASSERT_TRUE(status.has_value());
  ASSERT_TRUE(WIFSTOPPED(*status));
  EXPECT_EQ(WSTOPSIG(*status), SIGTSTP);
  // The settings are back before the stop; the cursor's bytes may still be on their way.
  EXPECT_TRUE(sameSettings(session.settings(), session.initialSettings()));
  EXPECT_TRUE(session.waitUntil([&] {
    return session.cursor().visible && session.cursor().shape == 1;
  })) << "cursor not given back before the stop";
  session.emulate("\x1b[H\x1b[2J$ fg\r\n");  // the shell uses the terminal meanwhile

  kill(session.pid(), SIGCONT);
  status = session.nextStatus();
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(WIFCONTINUED(*status));
  // Raw mode again and the screen redrawn in full.
  ASSERT_TRUE(session.waitUntil([&] { return takenAgainAsBefore(session, before); }))
      << session.dump();
  // Keys are keys again, not echoed.
  session.send("w\r");
  status = session.nextStatus();
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(WIFEXITED(*status));
  expectGivenBack(session);
}

// SIGSTOP gives no warning: the shell puts its own settings back while the program is
// stopped, so the program takes raw mode, cursor shape and scroll region again when continued.
TEST(Terminal, StopFromOutsideAndContinue) {
  Session session;
  startAtMenu(session);
  session.send("c,r\r");
  ASSERT_TRUE(session.waitForRow(23, "Redo from start"));
  ASSERT_TRUE(session.waitUntil([&] { return session.cursorColumn() == 42; }));
  const std::string before = session.dump();

  kill(session.pid(), SIGSTOP);
  auto status = session.nextStatus();
  ASSERT_TRUE(status.has_value());
  ASSERT_TRUE(WIFSTOPPED(*status));
  session.setSettings(session.initialSettings());
  session.emulate("\x1b[r\x1b[0 q\x1b[H\x1b[2J$ fg\r\n");  // the shell meanwhile

  kill(session.pid(), SIGCONT);
  status = session.nextStatus();
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(WIFCONTINUED(*status));
  ASSERT_TRUE(session.waitUntil([&] {
    return takenAgainAsBefore(session, before) && session.cursor().shape == 2;
  })) << describeSettings(session.settings())
      << "\n"
      << session.dump();
  // Keys are keys again, not echoed, and the window scrolls above the key-label line.
  session.send("\x14x,y\r");
  ASSERT_TRUE(session.waitUntil([&] {
    return session.row(23) == "Redo from start" &&
           session.row(21) == std::string(kPrompt) + " x,y" && session.row(25) == kKeyLabels &&
           session.cursorColumn() == 42;
  })) << session.dump();
  session.send("\x14w\r");
  status = session.nextStatus();
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(WIFEXITED(*status));
  expectGivenBack(session);
}

// Continued in the background (`bg`), the program cannot take the terminal: it stops again
// (SIGTTOU) and takes it once it is continued in the foreground.
TEST(Terminal, ContinuedInTheBackgroundWaitsForTheForeground) {
  Session session;
  startAtMenu(session);
  const std::string before = session.dump();
  kill(session.pid(), SIGSTOP);
  auto status = session.nextStatus();
  ASSERT_TRUE(status.has_value());
  ASSERT_TRUE(WIFSTOPPED(*status));
  ASSERT_TRUE(session.setForeground(false));
  session.setSettings(session.initialSettings());
  session.emulate("\x1b[H\x1b[2J$ bg\r\n");

  kill(session.pid(), SIGCONT);
  // The parent may see the stop that follows without the continue before it.
  status = session.nextStatus();
  if (status && WIFCONTINUED(*status)) status = session.nextStatus();
  ASSERT_TRUE(status.has_value()) << "still running in the background: " << session.dump();
  ASSERT_TRUE(WIFSTOPPED(*status));
  EXPECT_EQ(WSTOPSIG(*status), SIGTTOU);
  EXPECT_TRUE(sameSettings(session.settings(), session.initialSettings()));
  EXPECT_EQ(session.row(1), "$ bg") << "drawn from the background";

  ASSERT_TRUE(session.setForeground(true));
  kill(session.pid(), SIGCONT);
  status = session.nextStatus();
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(WIFCONTINUED(*status));
  ASSERT_TRUE(session.waitUntil([&] { return takenAgainAsBefore(session, before); }))
      << session.dump();
  session.send("w\r");
  status = session.nextStatus();
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(WIFEXITED(*status));
  expectGivenBack(session);
}

TEST(Terminal, ClosingTheTerminalEndsTheProgram) {
  for (const bool hangUpIgnored : {false, true}) {
    SCOPED_TRACE(hangUpIgnored ? "SIGHUP ignored" : "SIGHUP default");
    SessionOptions options;
    if (hangUpIgnored) options.ignoredSignals = {SIGHUP};
    Session session(options);
    startAtMenu(session);
    const auto start = std::chrono::steady_clock::now();
    session.closeTerminal();
    const auto status = session.nextStatus();
    ASSERT_TRUE(status.has_value()) << "still running after the hang-up";
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - start);
    if (hangUpIgnored) {
      EXPECT_TRUE(WIFEXITED(*status));
    } else {
      EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGHUP);
    }
    RecordProperty(hangUpIgnored ? "ignored_ms" : "default_ms", static_cast<int>(took.count()));
  }
}

TEST(Terminal, KeysTypedBeforeAnUnansweredCursorQueryAreKept) {
  SessionOptions options;
  options.answerCursorQuery = false;
  Session session(options);
  // Sent once the program holds the terminal: its own wait for the answer comes right after.
  ASSERT_TRUE(session.waitUntil(
      [&] { return !sameSettings(session.settings(), session.initialSettings()); }));
  session.send("c,r\r");
  ASSERT_TRUE(session.waitForRow(23, "Redo from start")) << session.dump();
  EXPECT_EQ(session.row(21), std::string(kPrompt) + " c,r");
}

// Keys typed while the terminal had its cooked settings (before the program took it, or while
// it was given back at a stop) had Enter's CR turned into LF: that LF is Enter. Keys typed
// once the program holds the terminal are as they come, an LF Ctrl-J, which does nothing.
TEST(Terminal, EnterTypedAheadUnderTheCookedSettings) {
  enum class Typed { BeforeTheStart, WhileStoppedByTstp, WhileStoppedBySigstop, InTheBackground };
  const struct {
    const char* name;
    Typed when;
    bool enter;  // the LF typed is Enter
  } cases[] = {
      {"before the start", Typed::BeforeTheStart, true},
      {"while given back at SIGTSTP", Typed::WhileStoppedByTstp, true},
      {"while stopped by SIGSTOP, raw mode kept", Typed::WhileStoppedBySigstop, false},
      // Stopped, the shell's settings put back, continued in the background (stopped again
      // by SIGTTOU as it takes raw mode), typed to meanwhile, then brought to the foreground.
      {"while stopped by SIGTTOU in the background", Typed::InTheBackground, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SessionOptions options;
    if (c.when == Typed::BeforeTheStart) options.typedAhead = "c,r\r";
    Session session(options);
    if (c.when == Typed::InTheBackground) {
      startAtMenu(session);
      kill(session.pid(), SIGSTOP);
      auto status = session.nextStatus();
      ASSERT_TRUE(status && WIFSTOPPED(*status));
      ASSERT_TRUE(session.setForeground(false));
      session.setSettings(session.initialSettings());
      kill(session.pid(), SIGCONT);
      status = session.nextStatus();
      if (status && WIFCONTINUED(*status)) status = session.nextStatus();
      ASSERT_TRUE(status && WIFSTOPPED(*status) && WSTOPSIG(*status) == SIGTTOU);
      session.send("c,r\r");
      ASSERT_TRUE(session.setForeground(true));
      kill(session.pid(), SIGCONT);
      status = session.nextStatus();
      ASSERT_TRUE(status && WIFCONTINUED(*status));
    } else if (c.when != Typed::BeforeTheStart) {
      startAtMenu(session);
      kill(session.pid(), c.when == Typed::WhileStoppedByTstp ? SIGTSTP : SIGSTOP);
      auto status = session.nextStatus();
      ASSERT_TRUE(status && WIFSTOPPED(*status));
      // Written now, the keys pass through the settings in force: cooked after SIGTSTP, where
      // CR becomes LF; raw after SIGSTOP, where an LF is the Ctrl-J typed.
      session.send(c.enter ? "c,r\r" : "c,r\n");
      kill(session.pid(), SIGCONT);
      status = session.nextStatus();
      ASSERT_TRUE(status && WIFCONTINUED(*status));
    }
    const std::string typed = std::string(kPrompt) + " c,r";
    if (c.enter) {
      ASSERT_TRUE(session.waitUntil([&] {
        return session.row(23) == "Redo from start" && session.row(21) == typed &&
               session.cursorColumn() == 42;
      })) << session.dump();
    } else {
      ASSERT_TRUE(session.waitUntil([&] { return session.row(24) == typed; })) << session.dump();
    }
    // Typed now, an LF is Ctrl-J: no Enter.
    session.send("ab\n");
    const std::string line = (c.enter ? std::string(kPrompt) + " " : typed) + "ab";
    ASSERT_TRUE(session.waitForRow(24, line)) << session.dump();
    session.drain(200);
    EXPECT_EQ(session.row(24), line) << session.dump();
  }
}

TEST(Terminal, ResizeRedrawsInFull) {
  Session session;
  startAtMenu(session);
  session.emulate("\x1b[5;5Hdebris");  // what a shrinking terminal may leave behind
  session.resize(24, 80);
  // The cursor is on row 24, so rows 1 to 24 stay in view.
  ASSERT_TRUE(session.waitUntil([&] {
    return rows(session, 2, 23) == menuScreen() && session.row(24) == kPrompt &&
           session.cursorRow() == 24 && session.cursorColumn() == 42;
  })) << session.dump();
  session.send("\x14");  // the key-label line on the bottom row, row 1 out of view
  session.send("c,r\r");
  ASSERT_TRUE(session.waitForRow(22, "Redo from start")) << session.dump();
  ASSERT_EQ(session.row(24), kKeyLabels);
  session.emulate("\x1b[5;5Hdebris");
  session.resize(25, 80);
  ASSERT_TRUE(session.waitUntil([&] {
    return session.row(23) == "Redo from start" && session.row(25).substr(0, 1) == "1" &&
           session.row(2) == kMenuRows[3] && session.cursorColumn() == 42;
  })) << session.dump();
}

class TempFile {
 public:
  explicit TempFile(const std::string& content = "") {
    char name[] = "/tmp/rt-terminal-XXXXXX";
    const int fd = mkstemp(name);
    path_ = name;
    if (fd >= 0) {
      if (write(fd, content.data(), content.size()) != static_cast<ssize_t>(content.size())) {
        ADD_FAILURE() << "cannot write " << path_;
      }
      close(fd);
    }
  }
  ~TempFile() { unlink(path_.c_str()); }
  const std::string& path() const { return path_; }
  std::string read() const {
    std::ifstream in(path_, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  std::string path_;
};

// Keys from the terminal, texts to a file: the editing shows on the terminal only.
TEST(HalfRedirected, OutputToAFile) {
  TempFile output;
  SessionOptions options;
  options.outputFile = output.path();
  Session session(options);
  ASSERT_TRUE(session.waitUntil(
      [&] { return !sameSettings(session.settings(), session.initialSettings()); }));
  session.send("c,r");
  ASSERT_TRUE(session.waitUntil([&] { return session.dump().find("c,r") != std::string::npos; }))
      << session.dump();
  session.send("\rw\r");
  const auto status = session.nextStatus();
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(WIFEXITED(*status));
  // The terminal shows the typed lines one under the other, nothing else.
  EXPECT_EQ(rows(session, 1, 3), "c,r\nw\n\n");
  const std::string got = output.read();
  const std::size_t firstLineEnd = got.find("\r\n");
  ASSERT_NE(firstLineEnd, std::string::npos) << got;
  EXPECT_EQ(firstLineEnd, 69u);
  std::string tail = got.substr(firstLineEnd + 2);
  std::string want;
  for (const char* row : {"------------ Vorelkin -v2.0---------------", "",
                          "                     black                gold = 5%"}) {
    want += std::string(row) + "\r\n";
  }
  EXPECT_EQ(tail.substr(0, want.size()), want);
  const std::string end =
      std::string(kPrompt) + " c,r\r\n\r\nRedo from start\r\n" + kPrompt + " w\r\n";
  ASSERT_GE(tail.size(), end.size());
  EXPECT_EQ(tail.substr(tail.size() - end.size()), end);
  EXPECT_EQ(tail.find('\x1b'), std::string::npos) << "terminal sequences in the stream";
  expectGivenBack(session);
}

// Bell keys (byte 0 rings the bell) from a file: the screen is drawn every so many keys, so
// at once from one that never ends, with one bell a drawing however many rang.
TEST(HalfRedirected, BellKeysFromAFile) {
  {
    SessionOptions options;
    options.inputFile = "/dev/zero";
    Session session(options);
    EXPECT_TRUE(session.waitForRow(24, kPrompt)) << "nothing drawn:\n" << session.dump();
    kill(session.pid(), SIGTERM);
    ASSERT_TRUE(session.nextStatus().has_value());
    EXPECT_TRUE(sameSettings(session.settings(), session.initialSettings()));
  }
  constexpr std::size_t kKeys = 1 << 20;
  TempFile input(std::string(kKeys, '\0'));
  SessionOptions options;
  options.inputFile = input.path();
  Session session(options);
  const auto status = session.nextStatus();
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1);
  EXPECT_EQ(session.row(24).substr(0, 22), "Input past end of file") << session.dump();
  const std::string& out = session.output();
  const auto bells = std::count(out.begin(), out.end(), '\a');
  EXPECT_GT(bells, 0);
  EXPECT_LE(bells, static_cast<long>(kKeys / 4096 + 2)) << "more than one a drawing";
}

// Keys from a file, the screen on the terminal: a refusal, then the input ends mid-line.
TEST(HalfRedirected, KeysFromAFile) {
  TempFile input("c,r\rab");
  SessionOptions options;
  options.inputFile = input.path();
  Session session(options);
  const auto status = session.nextStatus();
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(WIFEXITED(*status));
  // The report's last line end on row 25 scrolls the whole screen.
  const std::string report = session.row(24);
  EXPECT_EQ(rows(session, 19, 25),
            " (I'm asking you for the selection number)\n" + std::string(kPrompt) +
                " c,r\n\nRedo from start\n" + kPrompt +
                " ab\nInput past end of file in module RAVLO2   at address " +
                report.substr(std::min<std::size_t>(report.size(), 53)) + "\n\n");
  EXPECT_EQ(report.size(), 62u);
  EXPECT_TRUE(sameSettings(session.settings(), session.initialSettings()));
  EXPECT_TRUE(session.cursor().visible);
}

// A closed standard descriptor is held on /dev/null before anything is opened, so none of the
// program's own files (its wake-up pipe) lands there. A closed input reads as its end.
TEST(StandardDescriptors, ClosedInputReadsAsItsEnd) {
  SessionOptions options;
  options.closedDescriptors = {0};
  Session session(options);
  const auto status = session.nextStatus();
  ASSERT_TRUE(status.has_value()) << "still running:\n" << session.dump();
  EXPECT_TRUE(WIFEXITED(*status));
  EXPECT_EQ(WEXITSTATUS(*status), 1);
  const std::string report = "Input past end of file in module RAVLO2   at address ";
  EXPECT_EQ(session.row(23), kPrompt) << session.dump();
  EXPECT_EQ(session.row(24).substr(0, report.size()), report);
  expectGivenBack(session);
}

// Output that cannot be written (a full device, a closed descriptor) ends the program with
// status 1 and one line on standard error, written once the terminal is given back.
TEST(StandardDescriptors, OutputThatCannotBeWritten) {
  struct Case {
    const char* name;
    bool keysFromTerminal;
    std::string outputFile;  // empty: descriptor 1 closed
    bool errorToTerminal;
    std::string message;
    const char* term = "xterm-256color";
  };
  const std::string full = "No space left on device";
  const std::string closed = "Bad file descriptor";
  const Case cases[] = {
      {"/dev/full, keys from the terminal, error on it", true, "/dev/full", true, full},
      {"closed, keys from the terminal", true, "", false, closed},
      {"closed, keys from the terminal, error on it", true, "", true, closed},
      {"/dev/full, keys from a file", false, "/dev/full", false, full},
      {"closed, keys from a file", false, "", false, closed},
      {"/dev/full, keys from a dumb terminal", true, "/dev/full", false, full, "dumb"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFile input("w\r");
    TempFile error;
    SessionOptions options;
    if (!c.keysFromTerminal) options.inputFile = input.path();
    if (c.outputFile.empty()) {
      options.closedDescriptors = {1};
    } else {
      options.outputFile = c.outputFile;
    }
    if (!c.errorToTerminal) options.errorFile = error.path();
    options.term = c.term;
    Session session(options);
    const auto status = session.nextStatus();
    ASSERT_TRUE(status.has_value()) << "still running:\n" << session.dump();
    EXPECT_TRUE(WIFEXITED(*status));
    EXPECT_EQ(WEXITSTATUS(*status), 1);
    const std::string line = "resistor-trainer: cannot write the output: " + c.message;
    if (c.errorToTerminal) {
      // At column 1 of a row of its own, and the line end gave column 1: the terminal's own
      // settings were back in force.
      const int row = session.cursorRow() - 1;
      EXPECT_EQ(session.row(row), line) << session.dump();
      EXPECT_EQ(session.cursorColumn(), 1);
    } else {
      EXPECT_EQ(error.read(), line + "\n");
    }
    if (c.keysFromTerminal) {
      EXPECT_TRUE(sameSettings(session.settings(), session.initialSettings()));
      EXPECT_TRUE(session.cursor().visible);
    }
  }
}

}  // namespace
}  // namespace pty_test
