#include "support/pty_child.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
// openpty's header: the BSDs' and macOS's own, Linux's elsewhere.
#if defined(__APPLE__) || defined(__OpenBSD__) || defined(__NetBSD__)
#include <util.h>
#elif defined(__FreeBSD__) || defined(__DragonFly__)
#include <libutil.h>
#else
#include <pty.h>
#endif

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <thread>

namespace pty_test {

Terminal::Terminal(int rows, int columns) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  const bool sized = rows > 0 || columns > 0;
  if (openpty(&master_, &slave_, nullptr, nullptr, sized ? &size : nullptr) != 0) {
    throw std::runtime_error("openpty");
  }
  fcntl(master_, F_SETFD, FD_CLOEXEC);
  fcntl(slave_, F_SETFD, FD_CLOEXEC);
}

Terminal::~Terminal() {
  closeSlave();
  if (master_ >= 0) close(master_);
}

void Terminal::closeSlave() {
  if (slave_ >= 0) close(slave_);
  slave_ = -1;
}

int Terminal::releaseMaster() {
  const int master = master_;
  master_ = -1;
  return master;
}

void takeTerminal(int slave) {
  setsid();
  ioctl(slave, TIOCSCTTY, 0);
}

bool useDescriptors(int in, int out, int err) {
  const int from[3] = {in, out, err};
  for (int fd = 0; fd <= 2; ++fd) {
    // One already in its place may still be marked to close on exec.
    const bool put = from[fd] == fd ? fcntl(fd, F_SETFD, 0) == 0 : dup2(from[fd], fd) == fd;
    if (!put) return false;
  }
  for (int i = 0; i <= 2; ++i) {
    const bool again = (i > 0 && from[i] == from[0]) || (i > 1 && from[i] == from[1]);
    if (from[i] > 2 && !again) close(from[i]);
  }
  return true;
}

void setEnvironment(const Environment& environment) {
  for (const auto& [name, value] : environment) {
    if (value) {
      setenv(name.c_str(), value->c_str(), 1);
    } else {
      unsetenv(name.c_str());
    }
  }
}

void exec(const std::vector<std::string>& argv) {
  std::vector<char*> words;
  for (const std::string& word : argv) words.push_back(const_cast<char*>(word.c_str()));
  words.push_back(nullptr);
  if (!argv.empty()) execvp(words[0], words.data());
  _exit(127);
}

pid_t start(const Terminal& terminal, const Program& program) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  const int slave = terminal.slave();
  takeTerminal(slave);
  const auto orTerminal = [slave](int fd) { return fd >= 0 ? fd : slave; };
  if (!useDescriptors(orTerminal(program.in), orTerminal(program.out), orTerminal(program.err))) {
    _exit(126);
  }
  setEnvironment(program.environment);
  exec(program.argv);
}

End finish(pid_t pid, int master, std::string& output, std::chrono::milliseconds within) {
  const auto deadline = std::chrono::steady_clock::now() + within;
  End end;
  for (;;) {
    // A hung-up terminal answers at once: the pause keeps the wait from spinning.
    if (!readSome(master, output, 5)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    int status = 0;
    const pid_t got = wait4(pid, &status, WNOHANG, &end.usage);
    if (got == pid) {
      end.status = status;
      break;
    }
    if (got < 0) break;
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      wait4(pid, &status, 0, &end.usage);
      break;
    }
  }
  while (readSome(master, output, 100)) {
  }
  return end;
}

bool readSome(int fd, std::string& bytes, int ms) {
  pollfd p{fd, POLLIN, 0};
  if (poll(&p, 1, ms) <= 0) return false;
  char buffer[8192];
  const ssize_t n = read(fd, buffer, sizeof buffer);
  if (n <= 0) return false;
  bytes.append(buffer, static_cast<std::size_t>(n));
  return true;
}

void writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

bool sameSettings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 &&
         cfgetispeed(&a) == cfgetispeed(&b) && cfgetospeed(&a) == cfgetospeed(&b);
}

std::string describeSettings(const termios& t) {
  char text[128];
  std::snprintf(text, sizeof text, "iflag %#o oflag %#o cflag %#o lflag %#o", t.c_iflag, t.c_oflag,
                t.c_cflag, t.c_lflag);
  return text;
}

}  // namespace pty_test
