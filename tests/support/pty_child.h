#pragma once
// The steps of every test that runs the built program on a pseudo-terminal: open a terminal of
// a size, start the program on it as the leader of its own session with the descriptors, the
// environment and the arguments given, read what it writes, wait for its end within a deadline,
// and compare the terminal's settings before and after.

#include <sys/resource.h>
#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pty_test {

// Both sides of a pseudo-terminal, closed with it. Neither is inherited across an exec: a
// program has the terminal only as the descriptors it is given.
class Terminal {
 public:
  // No rows and columns: no size is set. Throws std::runtime_error when none can be opened.
  explicit Terminal(int rows = 0, int columns = 0);
  ~Terminal();
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  int master() const { return master_; }
  int slave() const { return slave_; }
  // Once the program holds the slave: without the test's copy its end hangs up the terminal,
  // and reading the master then fails (EIO) once everything written has been read.
  void closeSlave();
  // The master, for the caller to close.
  int releaseMaster();

 private:
  int master_ = -1;
  int slave_ = -1;
};

// Variables set in their order; one without a value is unset.
using Environment = std::vector<std::pair<std::string, std::optional<std::string>>>;

// The child's steps, in their order, for a child that does more between them than start().
// Leads a new session whose controlling terminal is `slave`.
void takeTerminal(int slave);
// Puts `in`, `out` and `err` at 0, 1 and 2 and closes those of them above 2. Each is either
// above 2 or already in its place. False when one cannot be put there.
bool useDescriptors(int in, int out, int err);
void setEnvironment(const Environment& environment);
// Runs argv[0], looked up in PATH when it has no slash; when it cannot, ends with status 127.
[[noreturn]] void exec(const std::vector<std::string>& argv);

struct Program {
  std::vector<std::string> argv;
  // The program's 0, 1 and 2; -1: the terminal.
  int in = -1;
  int out = -1;
  int err = -1;
  Environment environment{{"TERM", "xterm-256color"}, {"LANG", "C.UTF-8"}};
};

// Forks a child that takes the terminal, its descriptors and its environment, then runs the
// program. -1 when the fork fails.
pid_t start(const Terminal& terminal, const Program& program);

struct End {
  std::optional<int> status;  // as waitpid gives it; none: killed at the deadline
  rusage usage{};
};

// Reads what the program writes to `master` into `output` until it ends, then what is still on
// its way: up to EIO or, while the test holds the slave open, until nothing has come for
// 100 ms. The program is killed when it has not ended `within` its time.
End finish(pid_t pid, int master, std::string& output, std::chrono::milliseconds within);

// Appends what `fd` has within `ms`; false when nothing came or it is at its end (EIO: no
// writer is left on the terminal).
bool readSome(int fd, std::string& bytes, int ms);
void writeAll(int fd, std::string_view bytes);

bool sameSettings(const termios& a, const termios& b);
std::string describeSettings(const termios& t);

}  // namespace pty_test
