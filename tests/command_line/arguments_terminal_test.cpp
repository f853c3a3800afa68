// The program's arguments with all three standard descriptors on a pseudo-terminal, as typed at
// a shell: the terminal gets the text and nothing else, keeps its settings, and keeps the line
// typed ahead for the shell.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "run_program.h"
#include "support/pty_child.h"

namespace command_line_test {
namespace {

struct TerminalRun {
  int status = -1;
  std::string bytes;  // everything the terminal received
  bool sameSettings = false;
  int unread = -1;  // bytes still waiting in the terminal's input
};

TerminalRun runOnTerminal(const std::vector<std::string>& arguments) {
  TerminalRun result;
  const pty_test::Terminal terminal(25, 80);
  termios before{};
  ::tcgetattr(terminal.slave(), &before);
  // Without echo, the line typed ahead below does not show among the program's output.
  before.c_lflag &= ~static_cast<tcflag_t>(ECHO);
  ::tcsetattr(terminal.slave(), TCSANOW, &before);
  ::tcgetattr(terminal.slave(), &before);
  const std::string typedAhead = "w\r";
  if (::write(terminal.master(), typedAhead.data(), typedAhead.size()) !=
      static_cast<ssize_t>(typedAhead.size())) {
    return result;
  }
  pty_test::Program program;
  program.argv = {RT_PROGRAM};
  program.argv.insert(program.argv.end(), arguments.begin(), arguments.end());
  const pid_t pid = pty_test::start(terminal, program);
  if (pid < 0) return result;
  // The test holds the terminal open as well, so the program's end does not hang it up and
  // its settings and input can be looked at afterwards.
  const pty_test::End end =
      pty_test::finish(pid, terminal.master(), result.bytes, std::chrono::seconds(20));
  result.status = exitStatus(end.status.value_or(-1));
  termios after{};
  ::tcgetattr(terminal.slave(), &after);
  result.sameSettings = pty_test::sameSettings(before, after);
  ::ioctl(terminal.slave(), FIONREAD, &result.unread);
  return result;
}

// The terminal turns each line feed into a carriage return and a line feed.
std::string onTerminal(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

std::string outputThroughAPipe(const std::string& argument) {
  const std::string command = "'" RT_PROGRAM "' " + argument;
  std::FILE* pipe = ::popen(command.c_str(), "r");
  std::string text;
  if (pipe == nullptr) return text;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
  ::pclose(pipe);
  return text;
}

TEST(ArgumentsOnATerminal, GetTheTextAloneAndLeaveTheTerminalAsItWas) {
  const std::string help = outputThroughAPipe("--help");
  ASSERT_FALSE(help.empty());
  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::string text;  // what reaches the terminal, from standard output or standard error
  };
  const std::string refusal =
      "resistor-trainer: unknown argument '--bogus'; try 'resistor-trainer --help'\n";
  const std::string tooMany =
      "resistor-trainer: too many arguments; try 'resistor-trainer --help'\n";
  const std::vector<Case> cases = {
      {{"--help"}, 0, help},
      {{"-h"}, 0, help},
      {{"--version"}, 0, "resistor-trainer " RT_PROJECT_VERSION "\n"},
      {{"-V"}, 0, "resistor-trainer " RT_PROJECT_VERSION "\n"},
      {{"--bogus"}, 2, refusal},
      {{"--bogus", "--help"}, 2, tooMany},
      {{"--version", "--bogus"}, 2, tooMany},
      // A title, a cleared screen and a CSI as UTF-8 would reach the terminal raw.
      {{"\x1b]0;x\x07\x1b[2J\xc2\x9b"
        "2J"},
       2,
       "resistor-trainer: unknown argument '\\e]0;x\\x07\\e[2J\\xc2\\x9b"
       "2J'; try 'resistor-trainer --help'\n"},
  };
  for (const Case& c : cases) {
    const std::string label = ::testing::PrintToString(c.arguments);
    const TerminalRun run = runOnTerminal(c.arguments);
    EXPECT_EQ(run.status, c.status) << label;
    EXPECT_EQ(run.bytes, onTerminal(c.text)) << label;
    EXPECT_TRUE(plainText(run.bytes)) << label;
    EXPECT_TRUE(run.sameSettings) << label;
    // "w" and the line end, as ICRNL made it: neither read nor discarded.
    EXPECT_EQ(run.unread, 2) << label;
  }
}

// The harness itself: without an argument the program takes the terminal and writes control
// sequences, so the checks above would see a program that did so for an argument.
TEST(ArgumentsOnATerminal, TheChecksSeeTheProgramTakeTheTerminal) {
  // The line typed ahead, its Enter made a line feed by the cooked settings, is the menu's
  // answer: the program reads it and ends.
  const TerminalRun run = runOnTerminal({});
  EXPECT_EQ(run.status, 0);
  EXPECT_FALSE(plainText(run.bytes));
  EXPECT_EQ(run.unread, 0);
  EXPECT_TRUE(run.sameSettings);
}

// The child every pseudo-terminal test starts: it leads a session on the terminal it is given,
// sized, with the descriptors and environment given; one that outlives its time is killed and
// reaped.
TEST(PtyChild, StartsOnItsTerminalAndEndsByItsDeadline) {
  {
    const pty_test::Terminal terminal(25, 80);
    const int nothing = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(nothing, 0);
    pty_test::Program program;
    program.argv = {"sh", "-c", "stty size </dev/tty; [ -t 0 ] || echo not a terminal; echo $TERM"};
    program.in = nothing;
    const pid_t pid = pty_test::start(terminal, program);
    ::close(nothing);
    ASSERT_GT(pid, 0);
    std::string output;
    const pty_test::End end =
        pty_test::finish(pid, terminal.master(), output, std::chrono::seconds(20));
    EXPECT_EQ(exitStatus(end.status.value_or(-1)), 0);
    EXPECT_EQ(output, "25 80\r\nnot a terminal\r\nxterm-256color\r\n");
  }
  const pty_test::Terminal terminal;
  pty_test::Program program;
  program.argv = {"sleep", "30"};
  const pid_t pid = pty_test::start(terminal, program);
  ASSERT_GT(pid, 0);
  std::string output;
  const pty_test::End end =
      pty_test::finish(pid, terminal.master(), output, std::chrono::milliseconds(200));
  EXPECT_FALSE(end.status.has_value());
  EXPECT_EQ(::waitpid(pid, nullptr, WNOHANG), -1) << "not reaped";
}

}  // namespace
}  // namespace command_line_test
