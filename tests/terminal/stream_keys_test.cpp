// The keys from a file or a pipe, the screen on the terminal: Ctrl-C typed at that terminal
// still breaks off the run whatever the stream does, and nothing else typed there is taken as a
// key or left behind for the shell.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "pty_session.h"
#include "support/pty_child.h"

namespace pty_test {
namespace {

using namespace std::chrono_literals;

const char* const kPrompt = "What would you like to do today Master ?";

// A named pipe for the program's keys, opened for writing once the program has it open for
// reading: its reading end waits as on `tail -f` until the test writes or closes it.
class Fifo {
 public:
  Fifo() {
    char folder[] = "/tmp/rt-fifo-XXXXXX";
    if (mkdtemp(folder) == nullptr) return;
    folder_ = folder;
    if (mkfifo(path().c_str(), 0600) != 0) folder_.clear();
  }
  ~Fifo() {
    close();
    if (!folder_.empty()) {
      unlink(path().c_str());
      rmdir(folder_.c_str());
    }
  }
  Fifo(const Fifo&) = delete;
  Fifo& operator=(const Fifo&) = delete;

  bool made() const { return !folder_.empty(); }
  std::string path() const { return folder_ + "/keys"; }
  // After the program has started: a writer opened before would be the session's parent's as
  // well, and its end of the stream would never come.
  bool open() {
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while ((writer_ = ::open(path().c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) < 0) {
      if (errno != ENXIO || std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(5ms);  // no reader yet
    }
    return true;
  }
  void write(std::string_view bytes) const {
    ASSERT_EQ(::write(writer_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // The end of the stream for the program, once it has read what was written.
  void close() {
    if (writer_ >= 0) ::close(writer_);
    writer_ = -1;
  }

 private:
  std::string folder_;
  int writer_ = -1;
};

// The options of a session whose keys come from `fifo`.
SessionOptions keysFrom(const Fifo& fifo) {
  SessionOptions options;
  options.inputFile = fifo.path();
  return options;
}

// Opens `fifo` for the keys once the program has started, then waits for the menu's prompt.
::testing::AssertionResult atThePrompt(Fifo& fifo, Session& session) {
  if (!fifo.open()) return ::testing::AssertionFailure() << "the program never opened the fifo";
  if (!session.waitForRow(24, kPrompt)) return ::testing::AssertionFailure() << session.dump();
  return ::testing::AssertionSuccess();
}

std::optional<int> exitStatus(Session& session) {
  auto status = session.nextStatus();
  while (status && WIFCONTINUED(*status)) status = session.nextStatus();
  if (!status || !WIFEXITED(*status)) return std::nullopt;
  return WEXITSTATUS(*status);
}

// The processor time the program has used so far, in clock ticks.
long cpuTicks(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
  const std::string stat((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // The fields after the command's name, which is in parentheses and may hold anything.
  std::istringstream rest(stat.substr(stat.rfind(')') + 2));
  std::string field;
  long user = 0, system = 0;
  for (int i = 3; i <= 15 && rest >> field; ++i) {
    if (i == 14) user = std::stol(field);
    if (i == 15) system = std::stol(field);
  }
  return user + system;
}

// Whatever the stream does (sends without end, or nothing at all), Ctrl-C at the screen gives
// *Break* and the end with status 0; the keys typed there before are dropped, not typed.
TEST(StreamKeys, CtrlCAtTheScreenBreaksOff) {
  enum class Stream { WithoutEnd, Silent };
  for (const Stream stream : {Stream::WithoutEnd, Stream::Silent}) {
    SCOPED_TRACE(stream == Stream::WithoutEnd ? "/dev/zero" : "a pipe that sends nothing");
    Fifo fifo;
    ASSERT_TRUE(fifo.made());
    SessionOptions options;
    options.inputFile = stream == Stream::WithoutEnd ? "/dev/zero" : fifo.path();
    Session session(options);
    if (stream == Stream::Silent) {
      ASSERT_TRUE(fifo.open());
    }
    ASSERT_TRUE(session.waitForRow(24, kPrompt)) << session.dump();
    session.send("ab");
    if (stream == Stream::Silent) {
      // Read and dropped: no key, and no processor time spent on the wait.
      ASSERT_TRUE(session.waitUntil([&] { return session.unreadInput() == 0; }));
      const long before = cpuTicks(session.pid());
      session.drain(1000);
      EXPECT_LE(cpuTicks(session.pid()) - before, 10) << "ticks of 1/100 s in a second's wait";
      EXPECT_EQ(session.row(24), kPrompt);
    }
    session.send("\x03");
    ASSERT_TRUE(session.waitForRow(24, std::string(kPrompt) + " *Break*")) << session.dump();
    EXPECT_EQ(exitStatus(session), 0);
    EXPECT_TRUE(sameSettings(session.settings(), session.initialSettings()));
    EXPECT_EQ(session.unreadInput(), 0);
  }
}

// The keys stay the stream's: a line typed at the screen is no answer, the stream's is.
TEST(StreamKeys, KeysTypedAtTheScreenAreNoKeys) {
  Fifo fifo;
  ASSERT_TRUE(fifo.made());
  Session session(keysFrom(fifo));
  ASSERT_TRUE(atThePrompt(fifo, session));
  session.send("w\r");
  ASSERT_TRUE(session.waitUntil([&] { return session.unreadInput() == 0; }));
  EXPECT_FALSE(session.nextStatus(300).has_value()) << "left on a line typed at the screen";
  fifo.write("w\r");
  EXPECT_EQ(exitStatus(session), 0);
  EXPECT_EQ(session.unreadInput(), 0);
}

// What was typed at the screen while the program could not read it (stopped) is not left for
// the shell either, on the end by a signal and on the stream's end.
TEST(StreamKeys, KeysTypedAtTheScreenAreNotLeftForTheShell) {
  for (const bool bySignal : {true, false}) {
    SCOPED_TRACE(bySignal ? "ended by SIGTERM" : "the stream's end");
    Fifo fifo;
    ASSERT_TRUE(fifo.made());
    Session session(keysFrom(fifo));
    ASSERT_TRUE(atThePrompt(fifo, session));
    kill(session.pid(), SIGSTOP);
    auto status = session.nextStatus();
    ASSERT_TRUE(status && WIFSTOPPED(*status));
    session.send("ls\r");
    ASSERT_TRUE(session.waitUntil([&] { return session.unreadInput() == 3; }));
    if (bySignal) {
      kill(session.pid(), SIGTERM);
    } else {
      fifo.close();
    }
    kill(session.pid(), SIGCONT);
    do {
      status = session.nextStatus();
    } while (status && WIFCONTINUED(*status));
    ASSERT_TRUE(status.has_value());
    if (bySignal) {
      EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGTERM);
    } else {
      EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1);  // input past its end
    }
    EXPECT_EQ(session.unreadInput(), 0);
    EXPECT_TRUE(sameSettings(session.settings(), session.initialSettings()));
  }
}

// The screen's terminal opened anew where the output's descriptor was opened for writing only
// (`> /dev/tty` in a shell): Ctrl-C still reaches the program.
TEST(StreamKeys, OutputOpenedForWritingOnly) {
  SessionOptions options;
  options.inputFile = "/dev/zero";
  options.wrapper = {"sh", "-c", "exec \"$0\" 1>/dev/tty"};
  Session session(options);
  ASSERT_TRUE(session.waitForRow(24, kPrompt)) << session.dump();
  session.send("\x03");
  ASSERT_TRUE(session.waitForRow(24, std::string(kPrompt) + " *Break*")) << session.dump();
  EXPECT_EQ(exitStatus(session), 0);
  EXPECT_TRUE(sameSettings(session.settings(), session.initialSettings()));
}

// The screen on a terminal that is not the session's own (`> /dev/pts/N` of another window):
// its keys are whoever's uses it there, so none is read or flushed.
TEST(StreamKeys, AnotherTerminalsKeysAreLeftAlone) {
  const Terminal other;
  SessionOptions options;
  options.inputFile = "/dev/zero";
  options.outputFile = ttyname(other.slave());
  Session session(options);
  ASSERT_TRUE(session.waitUntil([&] {
    pollfd p{other.master(), POLLIN, 0};
    return poll(&p, 1, 0) == 1;  // it draws there
  }));
  ASSERT_EQ(write(other.master(), "x\x03", 2), 2);
  int unread = -1;
  ASSERT_TRUE(session.waitUntil(
      [&] { return ioctl(other.slave(), FIONREAD, &unread) == 0 && unread == 2; }));
  EXPECT_FALSE(session.nextStatus(300).has_value()) << "broken off by another terminal's key";
  kill(session.pid(), SIGTERM);
  const auto status = session.nextStatus();
  ASSERT_TRUE(status && WIFSIGNALED(*status));
  ASSERT_EQ(ioctl(other.slave(), FIONREAD, &unread), 0);
  EXPECT_EQ(unread, 2);
}

}  // namespace
}  // namespace pty_test
