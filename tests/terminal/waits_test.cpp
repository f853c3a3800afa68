// What the waits keep of the keys that come meanwhile: the start-up wait for the cursor report
// a bounded part, the rest left in the terminal's queue; line mode a bounded part of a line
// whose end has not come, the line still taken whole.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "console/posix/line_terminal_io.h"
#include "console/screen/screen.h"
#include "pty_session.h"
#include "support/pty_child.h"

namespace pty_test {
namespace {

using namespace std::chrono_literals;

const std::string kPrompt = "What would you like to do today Master ?";

// A field of /proc/<pid>/<file> such as "VmHWM:" or "rchar:"; -1 when it is not there.
long procField(pid_t pid, const char* file, const std::string& field) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/" + file);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(field, 0) == 0) return std::stol(line.substr(field.size()));
  }
  return -1;
}

// Keys sent while the program waits for an answer to its cursor query that never comes: it
// keeps a bounded part and leaves the rest in the terminal's queue, so its peak memory is an
// idle start's, and every key is still read and taken afterwards.
TEST(StartUpWait, AFloodOfKeysIsLeftInTheTerminal) {
  SessionOptions options;
  options.answerCursorQuery = false;
  long idle = 0;
  {
    Session session(options);
    ASSERT_TRUE(session.waitForRow(24, kPrompt)) << session.dump();
    idle = procField(session.pid(), "status", "VmHWM:");
    ASSERT_GT(idle, 0);
  }
  Session session(options);
  // Typed and erased, 8 MiB of them: the line stays empty, so «w» leaves at the end.
  std::string flood;
  for (int i = 0; i < 4 << 20; ++i) flood += "x\x7f";
  std::atomic<bool> sent{false};
  std::thread sender([&] {
    session.send(flood);
    sent = true;
  });
  const bool taken = session.waitUntil([&] { return sent && session.unreadInput() == 0; }, 120000);
  sender.join();
  ASSERT_TRUE(taken);
  ASSERT_TRUE(session.drainUntilQuiet(300));
  EXPECT_GE(procField(session.pid(), "io", "rchar:"), static_cast<long>(flood.size()))
      << "bytes lost rather than read";
  const long peak = procField(session.pid(), "status", "VmHWM:");
  RecordProperty("idle_peak_kib", static_cast<int>(idle));
  RecordProperty("flood_peak_kib", static_cast<int>(peak));
  if (!RT_SANITIZED) {
    EXPECT_LE(peak, idle + 1024) << "KiB at the peak, against an idle start's " << idle;
  }
  session.send("w\r");
  const auto status = session.nextStatus();
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << session.dump();
}

// Line mode on a terminal left non-canonical, where the program finds the line ends itself: a
// line far longer than what it keeps of an unfinished one is still taken whole, as every part
// of it can decide the answer.
TEST(LineModeLongLines, TakenWhole) {
  struct Case {
    const char* name;
    std::string before;  // lines first
    std::string line;
    std::string shown;  // then shown, or the end when empty
  };
  const std::string many(200000, ' ');
  const Case cases[] = {
      {"blanks before the entry", "", many + "w\n", ""},
      {"a number past the limit", "c\n", std::string(200000, '1') + "\n",
       "Overflow\nRedo from start\nHow many colours shall we do ? "},
      {"a comma far behind the quote", "", "\"" + many + "\",\n", "Redo from start\n" + kPrompt},
      {"a number after blanks", "c\n", many + "1\n", "what is the "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SessionOptions options;
    options.term = "dumb";
    Session session(options);
    const auto lines = [&] {
      std::string out = session.output();
      std::erase(out, '\r');
      return out;
    };
    ASSERT_TRUE(session.waitUntil([&] { return lines().ends_with(kPrompt + " "); }));
    termios settings = session.settings();
    settings.c_lflag &= ~static_cast<tcflag_t>(ICANON);
    session.setSettings(settings);
    if (!c.before.empty()) {
      session.send(c.before);
      ASSERT_TRUE(session.waitUntil([&] { return lines().ends_with("do ? "); }));
    }
    const std::size_t from = lines().size();
    std::thread typist([&] { session.send(c.line); });
    if (c.shown.empty()) {
      const auto status = session.nextStatus(60000);
      typist.join();
      ASSERT_TRUE(status.has_value());
      EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
      continue;
    }
    const bool shown =
        session.waitUntil([&] { return lines().find(c.shown, from) != std::string::npos; }, 60000);
    typist.join();
    EXPECT_TRUE(shown) << lines().substr(lines().size() -
                                         std::min<std::size_t>(300, lines().size()));
  }
}

}  // namespace
}  // namespace pty_test

namespace console {
namespace {

using namespace std::chrono_literals;

// In the program's own terms: a line whose end has not come goes on to the console once the
// part kept reaches its limit, and the rest follows whole, then its Enter.
TEST(LineTerminalIo, AnUnfinishedLineGoesOnInPieces) {
  constexpr std::size_t kKept = 64 * 1024;
  const pty_test::Terminal terminal;
  termios raw{};
  tcgetattr(terminal.slave(), &raw);
  cfmakeraw(&raw);
  tcsetattr(terminal.slave(), TCSANOW, &raw);
  const int nowhere = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  {
    LineTerminalIo io(terminal.slave(), nowhere, false);
    const Screen screen;
    std::atomic<bool> gotKey{false};
    const pthread_t reader = pthread_self();
    std::thread writer([&] {
      pty_test::writeAll(terminal.master(), std::string(kKept, 'a'));
      // Should the line's end be waited for, the interrupt ends the wait (as a failed check),
      // taken before the rest comes.
      for (int i = 0; i < 200 && !gotKey; ++i) std::this_thread::sleep_for(100ms);
      if (!gotKey) pthread_kill(reader, SIGINT);
      while (!gotKey) std::this_thread::sleep_for(10ms);
      pty_test::writeAll(terminal.master(), std::string(1000, 'b') + "\n");
    });
    const std::optional<Key> first = io.readKey(screen);
    gotKey = true;
    EXPECT_EQ(first, Key::character('a')) << "no key before the line's end";
    std::size_t as = first == Key::character('a') ? 1 : 0, bs = 0;
    for (std::optional<Key> key; (key = io.readKey(screen)) && key->code != 13;) {
      if (key->code == 'a') ++as;
      if (key->code == 'b') ++bs;
    }
    writer.join();
    EXPECT_EQ(as, kKept);
    EXPECT_EQ(bs, 1000u);
  }
  ::close(nowhere);
}

}  // namespace
}  // namespace console
