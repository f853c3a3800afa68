// What the terminals send besides plain keys, on an 80x25 pseudo-terminal: st's editing keys in
// both keypad modes and its mouse, bracketed pastes, and the terminal's replies at any moment,
// in any form. Also the modes and the cursor style given back on every way out.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "pty_session.h"

namespace pty_test {
namespace {

const std::string kPrompt = "What would you like to do today Master ?";

void startAtMenu(Session& session) {
  ASSERT_TRUE(session.waitForRow(24, kPrompt)) << session.dump();
  ASSERT_TRUE(session.waitUntil([&] { return session.cursor().visible; }));
}

SessionOptions withTerm(const char* term) {
  SessionOptions options;
  options.term = term;
  return options;
}

int count(std::string_view text, std::string_view what) {
  int n = 0;
  for (auto at = text.find(what); at != std::string_view::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The menu line holds `typed` with the cursor behind it, and nothing else was typed.
bool lineIs(const Session& session, const std::string& typed) {
  return session.row(24) == kPrompt + (typed.empty() ? "" : " " + typed) &&
         session.cursorColumn() == 42 + static_cast<int>(typed.size()) && session.cursor().visible;
}

// st sends its editing keys as editing functions while keypad application mode is off (as it
// starts, and as the program leaves it), and in the xterm form while it is on.
TEST(StKeys, EditingKeysInBothKeypadModes) {
  struct StKeys {
    const char* mode;
    const char *insert, *del, *ctrlEnd, *shiftEnd, *shiftDelete, *ctrlInsert, *ctrlDelete;
  };
  const StKeys modes[] = {
      {"keypad application mode off", "\x1b[4h", "\x1b[P", "\x1b[J", "\x1b[K", "\x1b[2K", "\x1b[L",
       "\x1b[M"},
      {"keypad application mode on", "\x1b[2~", "\x1b[3~", "\x1b[1;5F", "\x1b[1;2F", "\x1b[3;2~",
       "\x1b[2;5~", "\x1b[3;5~"},
  };
  for (const StKeys& k : modes) {
    SCOPED_TRACE(k.mode);
    struct Step {
      std::string keys;
      const char* line;
      int column;
      int shape;  // 2 underline (overwrite), 1 block (insert)
    };
    const Step steps[] = {
        {"abc def", "abc def", 49, 2},   {"\x1b[H", "abc def", 42, 2},  // Home, in both modes
        {k.insert, "abc def", 42, 1},    {"X", "Xabc def", 43, 1},
        {k.shiftEnd, "Xabc def", 50, 2},  // End, which ends insert mode
        {"\x1b[2J", "Xabc def", 42, 2},   // Shift-Home, in both modes
        {k.del, "abc def", 42, 2},       {k.shiftDelete, "bc def", 42, 2},
        {k.ctrlInsert, "bc def", 42, 2},  // nothing, as Ctrl-Insert elsewhere
        {k.ctrlDelete, "bc def", 42, 2}, {"\x1b[4~", "bc def", 48, 2},  // End
        {"\x1b[1;5D", "bc def", 45, 2},                                 // Ctrl-Left
        {k.ctrlEnd, "bc", 45, 2},
    };
    Session session(withTerm("st-256color"));
    startAtMenu(session);
    for (const Step& step : steps) {
      SCOPED_TRACE(step.line);
      session.send(step.keys);
      const std::string want = kPrompt + " " + step.line;
      EXPECT_TRUE(session.waitUntil([&] {
        return session.row(24) == want && session.cursorColumn() == step.column &&
               session.cursor().shape == step.shape && session.cursor().visible;
      })) << session.row(24)
          << " | column " << session.cursorColumn() << " shape " << session.cursor().shape;
    }
  }
}

// st's wheel sends Ctrl-Y and Ctrl-E to a program that takes no mouse reports; Ctrl-E deletes
// to the end of the line. st is asked for reports in SGR form, and they do nothing.
TEST(StMouse, ReportsAreAskedForAndDropped) {
  const std::string on = "\x1b[?1000h\x1b[?1006h", off = "\x1b[?1006l\x1b[?1000l";
  for (const bool bySignal : {false, true}) {
    SCOPED_TRACE(bySignal ? "SIGTERM" : "normal end");
    Session session(withTerm("st-256color"));
    startAtMenu(session);
    EXPECT_EQ(count(session.output(), on), 1);
    session.send("ab");
    ASSERT_TRUE(session.waitUntil([&] { return lineIs(session, "ab"); }));
    session.send("\x1b[<64;10;5M\x1b[<65;10;5M\x1b[D\x1b[<0;3;4M\x1b[<0;3;4m");  // wheel, click
    ASSERT_TRUE(session.waitUntil([&] { return session.cursorColumn() == 43; }));
    session.send("c");
    EXPECT_TRUE(session.waitUntil([&] { return lineIs(session, "ac"); })) << session.row(24);
    if (bySignal) {
      kill(session.pid(), SIGTERM);
    } else {
      session.send("\x1b");  // Esc on its own, then the menu's last entry
      ASSERT_TRUE(session.waitUntil([&] { return lineIs(session, ""); }));
      session.send("w\r");
    }
    ASSERT_TRUE(session.nextStatus().has_value());
    const std::string& out = session.output();
    ASSERT_NE(out.rfind(off), std::string::npos) << "mouse reports left on";
    EXPECT_GT(out.rfind(off), out.rfind(on));
  }
  // Other terminals keep their mouse.
  Session session;
  startAtMenu(session);
  session.send("w\r");
  ASSERT_TRUE(session.nextStatus().has_value());
  EXPECT_EQ(count(session.output(), "\x1b[?1000"), 0);
}

// On while the program runs, off on every way out: the end, a signal, a stop (and on again
// after it).
TEST(BracketedPaste, OnForTheRunAndOffOnEveryWayOut) {
  const std::string on = "\x1b[?2004h", off = "\x1b[?2004l";
  for (const char* term : {"xterm-256color", "st-256color", "rxvt-unicode-256color",
                           "tmux-256color", "screen", "mlterm"}) {
    for (const char* way : {"end", "SIGTERM", "SIGHUP", "stop"}) {
      SCOPED_TRACE(std::string(term) + ", " + way);
      Session session(withTerm(term));
      startAtMenu(session);
      const std::string& out = session.output();
      EXPECT_EQ(count(out, on), 1);
      EXPECT_EQ(count(out, off), 0);
      const std::string w = way;
      if (w == "stop") {
        kill(session.pid(), SIGTSTP);
        const auto status = session.nextStatus();
        ASSERT_TRUE(status && WIFSTOPPED(*status));
        ASSERT_TRUE(session.waitUntil([&] { return count(out, off) == 1; })) << "on while stopped";
        kill(session.pid(), SIGCONT);
        const auto continued = session.nextStatus();
        ASSERT_TRUE(continued && WIFCONTINUED(*continued));
        ASSERT_TRUE(session.waitUntil([&] { return count(out, on) == 2; })) << "not on again";
        ASSERT_TRUE(session.waitForRow(24, kPrompt));
        session.send("w\r");
      } else if (w == "end") {
        session.send("w\r");
      } else {
        kill(session.pid(), w == "SIGTERM" ? SIGTERM : SIGHUP);
      }
      ASSERT_TRUE(session.nextStatus().has_value());
      ASSERT_NE(out.rfind(off), std::string::npos);
      EXPECT_GT(out.rfind(off), out.rfind(on));
      EXPECT_EQ(count(out, on), count(out, off));
    }
  }
  for (const char* term : {"vt100", "linux"}) {
    SCOPED_TRACE(term);
    Session session(withTerm(term));
    startAtMenu(session);
    kill(session.pid(), SIGTERM);
    ASSERT_TRUE(session.nextStatus().has_value());
    EXPECT_EQ(count(session.output(), "\x1b[?2004"), 0);
  }
}

// A paste is typed as it stands: its line ends are Enters, its control codes and escape
// sequences edit nothing (they would move the cursor, clear the line, show the key labels,
// switch insert mode, break off, delete, clear again and delete to the end).
TEST(BracketedPaste, PastedTextIsTypedAsItStands) {
  Session session;
  startAtMenu(session);
  session.send(std::string("\x1b[200~c,r\r\nab\x1b[DX\x15\x14\x12\x03\x7f\x1b\x05\tcd") +
               "\x1b[201~");
  ASSERT_TRUE(session.waitUntil([&] {
    return session.row(23) == "Redo from start" && lineIs(session, "abX     cd");
  })) << session.dump();
  EXPECT_EQ(session.row(21), kPrompt + " c,r");
  EXPECT_EQ(session.row(25), "") << "the key labels were switched on";
  EXPECT_EQ(session.cursor().shape, 2) << "insert mode was switched on";
  // Keys are keys again after the paste; a Unix file's line ends are LF.
  session.send("\x1b");
  ASSERT_TRUE(session.waitUntil([&] { return lineIs(session, ""); })) << session.row(24);
  session.send("\x1b[200~c,r\nxy\x1b[201~");
  EXPECT_TRUE(session.waitUntil([&] {
    return session.row(23) == "Redo from start" && session.row(21) == kPrompt + " c,r" &&
           lineIs(session, "xy");
  })) << session.dump();
  // Split across reads, even inside its brackets and a CR LF.
  session.send("\x1b");
  ASSERT_TRUE(session.waitUntil([&] { return lineIs(session, ""); }));
  for (const char* part : {"\x1b[20", "0~c,r\r", "\nq\x1b", "[D\x1b[2", "01~"}) {
    session.send(part);
    session.drain(30);
  }
  EXPECT_TRUE(session.waitUntil([&] {
    return session.row(23) == "Redo from start" && session.row(21) == kPrompt + " c,r" &&
           lineIs(session, "q");
  })) << session.dump();
}

void sendInParts(Session& session, const std::vector<std::string>& parts) {
  for (const std::string& part : parts) {
    session.send(part);
    session.drain(30);
  }
}

// Replies that come after the start's wait, split, with 8-bit introducers raw or in UTF-8, or
// padded with NUL: none is typed into the line. Only xterm's F3 with a modifier, which has a
// cursor report's form, stays a key (a bell).
TEST(Replies, LateRepliesAreNeverTyped) {
  const std::string nul(1, '\0');
  const std::vector<std::vector<std::string>> replies = {
      {"\x1b[12;40R"},
      {"\x1b[1;1R"},
      {"\x9b"
       "24;42R"},
      {"\xc2\x9b"
       "1;2R"},
      {"\x1b[1;" + nul + "1R"},
      {"\x1b[2", "4;4", "2R"},
      {"\x1b]12;rgb:0000/0000/0000\a"},
      {"\x1b]12;rgb:00", "00/0000/0000\x1b", "\\"},
      {"\x9d"
       "12;rgb:0000/0000/0000\x9c"},
      {"\xc2\x9d"
       "12;rgb:0000/0000/",
       "0000\xc2", "\x9c"},
      {"\x1bP1$r2 q\x1b\\"},
      {"\x90"
       "1$r2 q\x9c"},
      {"\xc2\x90", "1$r2 q\xc2\x9c"},
      {"\x1b]12;rgb:0000/" + nul + "0000/0000\a"},
  };
  for (const char* term : {"xterm-256color", "rxvt-unicode-256color"}) {
    SCOPED_TRACE(term);
    SessionOptions options = withTerm(term);
    options.answerCursorQuery = false;  // the start waits in vain: every reply comes late
    Session session(options);
    startAtMenu(session);
    std::string typed;
    for (const auto& reply : replies) {
      SCOPED_TRACE(::testing::PrintToString(reply));
      sendInParts(session, reply);
      const char letter = static_cast<char>('a' + typed.size());
      typed += letter;
      session.send(std::string(1, letter));
      ASSERT_TRUE(session.waitUntil([&] { return lineIs(session, typed); })) << session.row(24);
    }
    // Shift-F3 rings the bell, typing nothing.
    const std::size_t mark = session.output().size();
    session.send("\x1b[1;2R");
    EXPECT_TRUE(session.waitUntil([&] {
      return session.output().find('\a', mark) != std::string::npos;
    })) << "no bell for Shift-F3";
    EXPECT_TRUE(lineIs(session, typed));
  }
}

// During the start's wait the position report is taken in the same forms, and keys typed
// before it stay keys.
TEST(Replies, ThePositionReportInEveryForm) {
  const std::string nul(1, '\0');
  const std::vector<std::vector<std::string>> forms = {
      {"\x9b"
       "1;1R"},
      {"\xc2\x9b"
       "1;1R"},
      {"\x1b[1;" + nul + "1R"},
      {"\x1b" + nul + "[1;1R"},
      {"\x1b[1", ";1R"},
      {"\xc2", "\x9b", "1;1R"},
  };
  for (const auto& form : forms) {
    SCOPED_TRACE(::testing::PrintToString(form));
    SessionOptions options;
    options.answerCursorQuery = false;
    Session session(options);
    ASSERT_TRUE(session.waitUntil([&] { return count(session.output(), "\x1b[6n") == 1; }));
    session.send("z");
    sendInParts(session, form);
    EXPECT_TRUE(session.waitUntil([&] { return lineIs(session, "z"); })) << session.row(24);
  }
}

// The cursor style the terminal reports at start is what it gets back; without a report the
// terminal's default; and vt100 gets no cursor-shape sequence at all.
TEST(CursorStyle, TheReportedStyleIsGivenBack) {
  const std::string query = "\x1bP$q q\x1b\\";
  for (const bool answered : {true, false}) {
    for (const bool bySignal : {false, true}) {
      SCOPED_TRACE(std::string(answered ? "answered" : "no answer") +
                   (bySignal ? ", SIGTERM" : ", normal end"));
      SessionOptions options;
      options.answerCursorStyleQuery = answered;
      Session session(options);
      startAtMenu(session);
      const std::string& out = session.output();
      // Asked with the start's other queries, before the position report that ends them.
      EXPECT_EQ(out.find(query + "\x1b[6n"), 0u);
      if (bySignal) {
        kill(session.pid(), SIGTERM);
      } else {
        session.send("w\r");
      }
      ASSERT_TRUE(session.nextStatus().has_value());
      // libvterm reports its blinking block, style 1.
      const std::string back = answered ? "\x1b[1 q" : "\x1b[0 q";
      ASSERT_NE(out.rfind(back), std::string::npos);
      EXPECT_GT(out.rfind(back), out.rfind("\x1b[3 q"));
      EXPECT_EQ(count(out, answered ? "\x1b[0 q" : "\x1b[1 q"), 0);
      EXPECT_EQ(session.cursor().shape, 1);
    }
  }
  // Types that may not parse a DCS are not asked; vt100 has no cursor shapes.
  for (const char* term : {"vt100", "linux", "screen", "screen-256color"}) {
    SCOPED_TRACE(term);
    Session session(withTerm(term));
    startAtMenu(session);
    session.send("\x1b[2~x");  // insert mode: the block, where there is one
    ASSERT_TRUE(session.waitUntil([&] { return lineIs(session, "x"); }));
    session.send("\x1b");
    ASSERT_TRUE(session.waitUntil([&] { return lineIs(session, ""); }));
    session.send("w\r");
    ASSERT_TRUE(session.nextStatus().has_value());
    EXPECT_EQ(count(session.output(), "\x1bP"), 0);
    if (std::string_view(term) == "vt100") {
      EXPECT_EQ(count(session.output(), " q"), 0);
    }
  }
}

}  // namespace
}  // namespace pty_test
