// A signal in the middle of the normal way out. The program is stopped there from outside: strace
// finds the call that puts the terminal's settings back and stops the program at it, so the
// program run is the one that ships, with no hook of its own.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "pty_session.h"

namespace pty_test {
namespace {

const char* const kPrompt = "What would you like to do today Master ?";

void startAtMenu(Session& session) {
  ASSERT_TRUE(session.waitForRow(24, kPrompt)) << session.dump();
  ASSERT_TRUE(session.waitUntil([&] { return session.cursor().visible; }));
}

// The leak check of a sanitized build cannot run under a tracer and fails the run.
std::vector<std::pair<std::string, std::string>> untracedLeakCheck() {
  const char* options = std::getenv("ASAN_OPTIONS");
  return {{"ASAN_OPTIONS", std::string(options ? options : "") + ":detect_leaks=0"}};
}

bool haveStrace() {
  return std::system("strace -V >/dev/null 2>&1") == 0;
}

std::string readFile(const std::string& path) {
  std::ifstream file(path);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The calls that set a terminal's settings, by the names strace gives their requests
// (TCSETS, TCSETSW, TCSETSF and their termios2 forms).
bool setsSettings(const std::string& line) {
  return line.find("TCSETS") != std::string::npos;
}

// A run to «w» under strace: the number, counted from 1 among the program's ioctl calls, of the
// one that gives the settings back at the end; 0 when there is none.
int givingBackCall() {
  char name[] = "/tmp/rt-ioctls-XXXXXX";
  const int fd = mkstemp(name);
  if (fd < 0) return 0;
  close(fd);
  SessionOptions options;
  options.wrapper = {"strace", "-D", "-q", "-e", "trace=ioctl", "-o", name};
  options.environment = untracedLeakCheck();
  {
    Session session(options);
    startAtMenu(session);
    session.send("w\r");
    const auto status = session.nextStatus();
    EXPECT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
    // The tracer writes its last line once the program has gone.
    EXPECT_TRUE(
        session.waitUntil([&] { return readFile(name).find("+++ exited") != std::string::npos; }));
  }
  std::istringstream lines(readFile(name));
  unlink(name);
  int calls = 0, last = 0, settings = 0;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("ioctl(", 0) != 0) continue;
    ++calls;
    if (setsSettings(line)) {
      last = calls;
      ++settings;
    }
  }
  EXPECT_GE(settings, 2) << "raw mode, then the settings given back";
  return last;
}

// Stopped at the giving back of the settings (before it: the last bytes written; after it: the
// settings put back), sent a signal and continued: the handler puts the settings back and
// writes nothing more (no line feed of a signal's end).
TEST(GivingBack, SignalDuringTheGivingBack) {
  if (!haveStrace()) {
    if (RT_REQUIRE_STRACE) FAIL() << "strace is missing";
    GTEST_SKIP() << "strace is missing";
  }
  const int call = givingBackCall();
  ASSERT_GT(call, 0);
  for (const bool settingsBack : {false, true}) {
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
      SCOPED_TRACE(std::string(settingsBack ? "the settings put back" : "the last bytes written") +
                   ", " + strsignal(signal));
      // Stopped on entering the call; before it, the call is made to fail as interrupted (and
      // is made again after the handler, as an interrupted one is).
      const std::string inject = std::string("inject=ioctl:") +
                                 (settingsBack ? "" : "error=EINTR:") +
                                 "signal=SIGSTOP:when=" + std::to_string(call);
      SessionOptions options;
      options.wrapper = {"strace", "-D", "-qq", "-o", "/dev/null", "-e", inject};
      options.environment = untracedLeakCheck();
      Session session(options);
      startAtMenu(session);
      session.send("w\r");
      auto status = session.nextStatus();
      ASSERT_TRUE(status.has_value());
      ASSERT_TRUE(WIFSTOPPED(*status)) << "did not stop in the giving back";
      EXPECT_EQ(sameSettings(session.settings(), session.initialSettings()), settingsBack);
      ASSERT_TRUE(session.drainUntilQuiet(200));
      const std::string written = session.output();
      kill(session.pid(), signal);
      kill(session.pid(), SIGCONT);
      do {
        status = session.nextStatus();
      } while (status && WIFCONTINUED(*status));
      ASSERT_TRUE(status.has_value());
      EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == signal);
      EXPECT_TRUE(sameSettings(session.settings(), session.initialSettings()))
          << describeSettings(session.settings());
      EXPECT_EQ(session.output(), written) << "written again after the end";
    }
  }
}

// The variable that once stopped the program at these steps does nothing.
TEST(GivingBack, NoStopOfItsOwn) {
  for (const char* step : {"1", "2"}) {
    SCOPED_TRACE(step);
    SessionOptions options;
    options.environment = {{"RESISTOR_TRAINER_STOP_AT_GIVE_BACK", step}};
    Session session(options);
    startAtMenu(session);
    session.send("w\r");
    const auto status = session.nextStatus();
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0)
        << "stopped: " << WIFSTOPPED(*status);
    EXPECT_TRUE(sameSettings(session.settings(), session.initialSettings()));
  }
}

}  // namespace
}  // namespace pty_test
