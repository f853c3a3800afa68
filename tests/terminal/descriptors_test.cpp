// Standard descriptors as a parent may hand them over: left non-blocking (a shell or a wrapper
// that set O_NONBLOCK on a pipe, or on a terminal, whose three descriptors then share it), and
// an output pipe whose reader has gone.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <thread>

#include "pty_session.h"
#include "support/pty_child.h"

namespace pty_test {
namespace {

using namespace std::chrono_literals;

const char* const kPrompt = "What would you like to do today Master ?";
// A colour drill of no questions: two new screens.
const std::string kEmptyDrill = "c\r0\r\r";
const std::string kEndOfTheRun = "c\r\n2\r\ngreen\r\n0\r\n\r\nw\r\n";  // a colour drill, the end

struct PipedRun {
  std::string output;
  std::string error;
  int status = -1;
};

struct PipedOptions {
  bool nonBlocking = false;
  bool ignorePipeSignal = false;
  // The reader stops and closes its end after this many bytes (`head -c`); 0: reads all.
  std::size_t readOnly = 0;
  bool frozenClock = true;  // by the faketime command, which stands between as a parent
};

void setNonBlocking(int fd) {
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
}

// The program between two pipes, its clock frozen. `first` is written at once; the output is
// left unread for a while, then read while the input waits for a while; then comes `rest`.
// Each pause outlasts what the program needs for the part before it.
PipedRun runPiped(const std::string& first, const std::string& rest, PipedOptions options) {
  // A program that ended early closes its input: a write there fails, it does not kill.
  signal(SIGPIPE, SIG_IGN);
  int in[2], out[2], err[2];
  if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
    if (options.nonBlocking) {
      setNonBlocking(0);
      setNonBlocking(1);
    }
    signal(SIGPIPE, options.ignorePipeSignal ? SIG_IGN : SIG_DFL);
    setenv("TZ", "UTC", 1);
    if (!options.frozenClock) execl(RT_PROGRAM, RT_PROGRAM, static_cast<char*>(nullptr));
    removeFaketimeObjects(getpid());
    execlp("faketime", "faketime", "--exclude-monotonic", "-f", "2026-12-23 12:00:00", RT_PROGRAM,
           static_cast<char*>(nullptr));
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  close(err[1]);
  std::thread keys([&] {
    writeAll(in[1], first);
    std::this_thread::sleep_for(600ms);  // the output unread, then the input runs dry
    writeAll(in[1], rest);
    close(in[1]);
  });
  PipedRun run;
  std::this_thread::sleep_for(300ms);
  char buffer[65536];
  for (;;) {
    std::size_t want = sizeof buffer;
    if (options.readOnly > 0) want = std::min(want, options.readOnly - run.output.size());
    const ssize_t n = read(out[0], buffer, want);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    run.output.append(buffer, static_cast<std::size_t>(n));
    if (options.readOnly > 0 && run.output.size() >= options.readOnly) break;
  }
  close(out[0]);
  for (;;) {
    const ssize_t n = read(err[0], buffer, sizeof buffer);
    if (n <= 0) break;
    run.error.append(buffer, static_cast<std::size_t>(n));
  }
  close(err[0]);
  waitpid(pid, &run.status, 0);
  keys.join();
  return run;
}

// Menu selections refused with the menu drawn again: over 100 KiB of output, more than a pipe
// or a terminal holds.
std::string refusedSelections(int count) {
  std::string keys;
  for (int i = 0; i < count; ++i) keys += "1e400\r";
  return keys;
}

TEST(NonBlockingDescriptors, PipesReadAndWrittenAsBlockingOnes) {
  const std::string first = refusedSelections(150);
  const PipedRun blocking = runPiped(first, kEndOfTheRun, {});
  ASSERT_TRUE(WIFEXITED(blocking.status) && WEXITSTATUS(blocking.status) == 0) << blocking.error;
  ASSERT_GT(blocking.output.size(), 100000u) << "too little to fill a pipe";
  const PipedRun nonBlocking = runPiped(first, kEndOfTheRun, {.nonBlocking = true});
  EXPECT_EQ(nonBlocking.error, "");
  EXPECT_TRUE(WIFEXITED(nonBlocking.status) && WEXITSTATUS(nonBlocking.status) == 0);
  EXPECT_EQ(nonBlocking.output.size(), blocking.output.size());
  EXPECT_TRUE(nonBlocking.output == blocking.output);
}

TEST(NonBlockingDescriptors, Terminal) {
  // Keys from the terminal, a colour drill of no questions again and again (two new screens
  // each time) while the output is left unread: the program meets a full terminal. Frames
  // follow the keys' timing, so the screens are compared.
  // Keys from a file: frames follow the key count, so every byte is compared. And line mode.
  enum class Keys { FromTheTerminal, FromAFile, LineMode };
  char name[] = "/tmp/rt-nonblocking-XXXXXX";
  const int fd = mkstemp(name);
  ASSERT_GE(fd, 0);
  const std::string fileKeys = refusedSelections(100000) + "w\r";
  writeAll(fd, fileKeys);
  close(fd);
  for (const Keys keys : {Keys::FromTheTerminal, Keys::FromAFile, Keys::LineMode}) {
    std::string screens[2], outputs[2];
    int statuses[2] = {-1, -1};
    for (const bool nonBlocking : {false, true}) {
      SCOPED_TRACE(std::string(keys == Keys::FromTheTerminal ? "keys from the terminal"
                               : keys == Keys::FromAFile     ? "keys from a file"
                                                             : "line mode") +
                   (nonBlocking ? ", non-blocking" : ", blocking"));
      SessionOptions options;
      options.nonBlocking = nonBlocking;
      options.frozenClock = "2026-12-23 12:00:00";
      if (keys == Keys::FromAFile) options.inputFile = name;
      if (keys == Keys::LineMode) options.term = "dumb";
      Session session(options);
      if (keys == Keys::FromTheTerminal) {
        ASSERT_TRUE(session.waitForRow(24, kPrompt));
      }
      std::thread typist;
      if (keys != Keys::FromAFile) {
        typist = std::thread([&] {
          for (int i = 0; i < 300; ++i) {
            session.send(kEmptyDrill);
            std::this_thread::sleep_for(3ms);
          }
        });
      }
      std::this_thread::sleep_for(1200ms);  // the output unread meanwhile
      if (keys != Keys::FromAFile) {
        typist.join();
        // Everything the keys made (each one read, and the output then at rest), then the
        // screen as it stands before the end.
        ASSERT_TRUE(session.waitUntil([&] { return session.unreadInput() == 0; }))
            << session.unreadInput() << " bytes of keys unread";
        ASSERT_TRUE(session.drainUntilQuiet(500)) << "the output never came to rest";
        screens[nonBlocking] = session.dump();
        session.send("w\r");
      }
      const auto status = session.nextStatus();
      ASSERT_TRUE(status.has_value()) << session.dump();
      statuses[nonBlocking] = *status;
      if (keys == Keys::FromAFile) screens[nonBlocking] = session.dump();
      outputs[nonBlocking] = session.output();
    }
    SCOPED_TRACE(keys == Keys::FromTheTerminal ? "keys from the terminal"
                 : keys == Keys::FromAFile     ? "keys from a file"
                                               : "line mode");
    EXPECT_TRUE(WIFEXITED(statuses[1]) && WEXITSTATUS(statuses[1]) == 0) << outputs[1];
    EXPECT_EQ(statuses[1], statuses[0]) << outputs[0];
    // A pseudo-terminal holds some 16 KiB of frames; a blocking run that fills it waits there,
    // and its later frames are drawn together.
    EXPECT_GT(outputs[0].size(), keys == Keys::FromTheTerminal ? 16000u : 40000u)
        << "too little to fill a terminal";
    if (keys == Keys::FromTheTerminal) {
      EXPECT_EQ(screens[1], screens[0]);
    } else if (keys == Keys::FromAFile) {
      EXPECT_EQ(outputs[1].size(), outputs[0].size());
      EXPECT_TRUE(outputs[1] == outputs[0]) << "not the same bytes";
    } else {
      // The terminal's echo may come between the lines at any point: the prompts are counted.
      auto prompts = [](const std::string& out) {
        std::size_t count = 0;
        for (auto at = out.find(kPrompt); at != std::string::npos; at = out.find(kPrompt, at + 1))
          ++count;
        return count;
      };
      EXPECT_EQ(prompts(outputs[1]), prompts(outputs[0]));
      EXPECT_EQ(prompts(outputs[0]), 301u);
    }
  }
  unlink(name);
}

// The conventional end of a filter whose reader has gone (`| head -c 100`): SIGPIPE, the
// shell's status 141. With SIGPIPE ignored from the start, the write fails: status 1 and the
// one line on standard error.
TEST(ClosedOutputPipe, EndsBySigpipeOrWithTheOneLine) {
  const std::string keys = refusedSelections(100) + kEndOfTheRun;
  const PipedRun byDefault = runPiped(keys, "", {.readOnly = 100, .frozenClock = false});
  EXPECT_EQ(byDefault.output.size(), 100u);
  EXPECT_TRUE(WIFSIGNALED(byDefault.status) && WTERMSIG(byDefault.status) == SIGPIPE)
      << byDefault.status;
  EXPECT_EQ(byDefault.error, "");
  const PipedRun ignored =
      runPiped(keys, "", {.ignorePipeSignal = true, .readOnly = 100, .frozenClock = false});
  EXPECT_TRUE(WIFEXITED(ignored.status) && WEXITSTATUS(ignored.status) == 1) << ignored.status;
  EXPECT_EQ(ignored.error, "resistor-trainer: cannot write the output: Broken pipe\n");
}

}  // namespace
}  // namespace pty_test
