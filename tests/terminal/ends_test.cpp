// How each end leaves the terminal: the text where it stood, every cell in the terminal's own
// colours (a light terminal is light again for the shell), no key-label line, and the bytes
// that say so.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "pty_session.h"

namespace pty_test {
namespace {

const char* const kCountPrompt = "How many colours shall we do ? 12";
const char* const kKeyLabels =
    "1       2       3       4       5       6       7       8       9       10";

enum class End { Break, FailureReport, Signal };

struct Case {
  const char* name;
  End end;
  int signal;  // for End::Signal
  bool keyLabels;
};

std::string rowsOf(const Session& session, int from, int to) {
  std::string out;
  for (int r = from; r <= to; ++r) out += session.row(r) + "\n";
  return out;
}

// Keys for a run whose keys come from a file: Ctrl-T when asked, then the colour drill's
// count prompt, and «12» with no line end before the file ends.
std::string keysFile(bool keyLabels) {
  char name[] = "/tmp/rt-ends-XXXXXX";
  const int fd = mkstemp(name);
  close(fd);
  std::ofstream(name, std::ios::binary) << (keyLabels ? "\x14" : "") << "c\r12";
  return name;
}

// Presses keys until the program has ended (those typed during the pause before the wait are
// discarded); its wait status.
std::optional<int> pressUntilEnded(Session& session) {
  std::optional<int> status;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!status && std::chrono::steady_clock::now() < deadline) {
    session.send("q");
    status = session.nextStatus(100);
  }
  return status;
}

TEST(Ends, TheTextStaysInTheTerminalsOwnColoursWithoutTheKeyLabels) {
  const Case cases[] = {
      {"*Break*", End::Break, 0, false},
      {"*Break*, key labels", End::Break, 0, true},
      {"failure report", End::FailureReport, 0, false},
      {"failure report, key labels", End::FailureReport, 0, true},
      {"SIGTERM", End::Signal, SIGTERM, false},
      {"SIGTERM, key labels", End::Signal, SIGTERM, true},
      {"SIGHUP", End::Signal, SIGHUP, false},
      {"SIGHUP, key labels", End::Signal, SIGHUP, true},
      {"SIGINT", End::Signal, SIGINT, false},
      {"SIGINT, key labels", End::Signal, SIGINT, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SessionOptions options;
    std::string keys;
    if (c.end == End::FailureReport) options.inputFile = keys = keysFile(c.keyLabels);
    Session session(options);
    if (c.end != End::FailureReport) {
      ASSERT_TRUE(session.waitForRow(24, "What would you like to do today Master ?"));
      session.send(std::string(c.keyLabels ? "\x14" : "") + "c\r12");
      ASSERT_TRUE(session.waitForRow(11, kCountPrompt)) << session.dump();
      ASSERT_EQ(session.row(25), c.keyLabels ? kKeyLabels : "");
    }
    const std::string before = rowsOf(session, 1, 10);
    const std::size_t endStart = session.output().size();

    std::optional<int> status;
    std::string wantRow12;
    int wantCursorRow = 12;
    if (c.end == End::Break) {
      session.send("\x03");
      ASSERT_TRUE(session.waitForRow(12, "Hit any key to return to system")) << session.dump();
      EXPECT_EQ(session.row(25), c.keyLabels ? kKeyLabels : "") << "shown during the wait";
      status = pressUntilEnded(session);
      wantRow12 = "Hit any key to return to system";
      wantCursorRow = 13;
    } else if (c.end == End::FailureReport) {
      status = session.nextStatus();
      wantRow12 = "Input past end of file in module RAVLO2   at address 817C:008A";
      wantCursorRow = 13;
    } else {
      kill(session.pid(), c.signal);
      status = session.nextStatus();
    }
    ASSERT_TRUE(status.has_value());
    if (c.end == End::Signal) {
      EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == c.signal);
    } else {
      EXPECT_TRUE(WIFEXITED(*status));
    }
    if (c.end == End::FailureReport) {
      EXPECT_EQ(session.row(11), kCountPrompt) << session.dump();
      std::remove(keys.c_str());
    } else {
      EXPECT_EQ(rowsOf(session, 1, 10), before) << "the text moved";
      EXPECT_EQ(session.row(11),
                std::string(kCountPrompt) + (c.end == End::Break ? "*Break*" : ""));
    }
    EXPECT_EQ(session.row(12), wantRow12) << session.dump();
    EXPECT_EQ(session.row(25), "") << "the key-label line left";
    EXPECT_EQ(session.firstCellNotInDefaultColours(), "") << "the program's colours left";
    EXPECT_EQ(session.cursorRow(), wantCursorRow);
    EXPECT_EQ(session.cursorColumn(), 1);
    EXPECT_TRUE(session.cursor().visible);

    // The bytes: the colours given back, then each row written again from column 1 and erased
    // to its end; the cursor placed and shown last.
    const std::string end = session.output().substr(endStart);
    const std::size_t reset = end.rfind("\x1b[0m");
    ASSERT_NE(reset, std::string::npos) << "colours not given back";
    const std::string repaint = end.substr(reset);
    EXPECT_NE(repaint.find(std::string("\x1b[11H") + kCountPrompt), std::string::npos);
    EXPECT_NE(repaint.find("\x1b[25H\x1b[K"), std::string::npos) << "row 25 not erased";
    EXPECT_EQ(repaint.find(kKeyLabels), std::string::npos);
    EXPECT_EQ(session.output().find("\x1b[25H1") != std::string::npos, c.keyLabels)
        << "the key-label line never shown";
    EXPECT_EQ(repaint.find("\x1b[0;37;40m"), std::string::npos) << "the program's colours again";
    // With the keys from a file the style is not asked for and pastes are not bracketed.
    const std::string modes =
        c.end == End::FailureReport ? "\x1b[0 q\x1b[?25h" : "\x1b[1 q\x1b[?2004l\x1b[?25h";
    const std::string last = c.end == End::Signal
                                 ? modes + "\x1b[" + std::to_string(wantCursorRow - 1) + "H\n"
                                 : "\x1b[" + std::to_string(wantCursorRow) + "H" + modes;
    ASSERT_GE(end.size(), last.size());
    EXPECT_EQ(end.substr(end.size() - last.size()), last);
  }
}

// rxvt-unicode's stock cursor is a steady block, and CSI 0 SP q is a blinking one there; it
// does not report its style. Other terminals that do not report get their default back.
TEST(Ends, RxvtGetsItsSteadyBlockBack) {
  const struct {
    const char* term;
    const char* back;
    bool blink;  // afterwards, in libvterm
  } cases[] = {
      {"rxvt-unicode-256color", "\x1b[2 q", false},
      {"xterm-256color", "\x1b[0 q", true},
  };
  for (const auto& c : cases) {
    for (const bool bySignal : {false, true}) {
      SCOPED_TRACE(std::string(c.term) + (bySignal ? ", SIGTERM" : ", normal end"));
      SessionOptions options;
      options.term = c.term;
      options.answerCursorStyleQuery = false;
      Session session(options);
      ASSERT_TRUE(session.waitForRow(24, "What would you like to do today Master ?"));
      ASSERT_TRUE(session.waitUntil([&] { return session.cursor().visible; }));
      const std::size_t endStart = session.output().size();
      if (bySignal) {
        kill(session.pid(), SIGTERM);
      } else {
        session.send("w\r");
      }
      ASSERT_TRUE(session.nextStatus().has_value());
      const std::string end = session.output().substr(endStart);
      EXPECT_NE(end.find(c.back), std::string::npos) << "not given back";
      EXPECT_EQ(session.cursor().shape, 1) << "a block";
      EXPECT_EQ(session.cursor().blink, c.blink);
    }
  }
}

}  // namespace
}  // namespace pty_test
