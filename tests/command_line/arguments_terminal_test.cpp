// The program's arguments with all three standard descriptors on a pseudo-terminal, as typed at
// a shell: the terminal gets the text and nothing else, keeps its settings, and keeps the line
// typed ahead for the shell.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "run_program.h"

namespace command_line_test {
namespace {

struct TerminalRun {
  int status = -1;
  std::string bytes;  // everything the terminal received
  bool sameSettings = false;
  int unread = -1;  // bytes still waiting in the terminal's input
};

bool sameSettings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 &&
         cfgetispeed(&a) == cfgetispeed(&b) && cfgetospeed(&a) == cfgetospeed(&b);
}

// Appends what the terminal has for the reader within `ms`; false once nothing more comes.
bool readSome(int master, std::string& bytes, int ms) {
  pollfd p{master, POLLIN, 0};
  if (::poll(&p, 1, ms) <= 0 || (p.revents & POLLIN) == 0) return false;
  char buffer[4096];
  const ssize_t n = ::read(master, buffer, sizeof buffer);
  if (n <= 0) return false;
  bytes.append(buffer, static_cast<std::size_t>(n));
  return true;
}

TerminalRun runOnTerminal(std::vector<std::string> arguments) {
  TerminalRun result;
  int master = -1, slave = -1;
  winsize size{25, 80, 0, 0};
  if (::openpty(&master, &slave, nullptr, nullptr, &size) != 0) return result;
  termios before{};
  ::tcgetattr(slave, &before);
  // Without echo, the line typed ahead below does not show among the program's output.
  before.c_lflag &= ~static_cast<tcflag_t>(ECHO);
  ::tcsetattr(slave, TCSANOW, &before);
  ::tcgetattr(slave, &before);
  const std::string typedAhead = "w\r";
  if (::write(master, typedAhead.data(), typedAhead.size()) !=
      static_cast<ssize_t>(typedAhead.size())) {
    return result;
  }
  std::vector<char*> argv = argvOf(arguments);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(master);
    ::setsid();
    ::ioctl(slave, TIOCSCTTY, 0);
    for (int fd = 0; fd <= 2; ++fd) ::dup2(slave, fd);
    if (slave > 2) ::close(slave);
    ::setenv("TERM", "xterm-256color", 1);
    ::setenv("LANG", "C.UTF-8", 1);
    ::execv(RT_PROGRAM, argv.data());
    ::_exit(127);
  }
  // The test holds the terminal open as well, so the program's end does not hang it up and
  // its settings and input can be looked at afterwards.
  int waitStatus = -1;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  for (;;) {
    readSome(master, result.bytes, 5);
    int status = 0;
    const pid_t got = ::waitpid(pid, &status, WNOHANG);
    if (got == pid) {
      waitStatus = status;
      break;
    }
    if (got < 0) break;
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      break;
    }
  }
  while (readSome(master, result.bytes, 100)) {
  }
  result.status = exitStatus(waitStatus);
  termios after{};
  ::tcgetattr(slave, &after);
  result.sameSettings = sameSettings(before, after);
  ::ioctl(slave, FIONREAD, &result.unread);
  ::close(slave);
  ::close(master);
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

}  // namespace
}  // namespace command_line_test
