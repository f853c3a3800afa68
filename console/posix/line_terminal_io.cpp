#include "console/posix/line_terminal_io.h"

#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <thread>

#include "console/posix/descriptor_wait.h"
#include "console/values/run_failure.h"

namespace console {

namespace {

std::atomic<bool> g_interrupt{false};
static_assert(std::atomic<bool>::is_always_lock_free);
// Written by the handler once the flag is set, so that a SIGINT just before the wait still
// ends it: -1 when there is none.
int g_wakeWrite = -1;

void onInterrupt(int) {
  const int savedErrno = errno;
  g_interrupt = true;
  if (g_wakeWrite >= 0) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_wakeWrite, &byte, 1);
  }
  errno = savedErrno;
}

constexpr std::uint8_t kEnter = 13;
constexpr std::uint8_t kCtrlC = 3;
// What is kept of a line whose end has not come. A longer one goes on to the console in pieces
// of this size, so that it is still taken whole, as a shorter one is.
constexpr std::size_t kUnfinishedKept = std::size_t{64} * 1024;

}  // namespace

LineTerminalIo::LineTerminalIo(int inFd, int outFd, bool outputIsTerminal)
    : in_(inFd), outputTerminal_(outputIsTerminal), sink_(outFd), out_(sink_) {
  g_interrupt = false;
  openWakePipe(wake_);
  g_wakeWrite = wake_[1];
  // SIGINT is taken even where the parent left it blocked.
  sigset_t interrupt;
  sigemptyset(&interrupt);
  sigaddset(&interrupt, SIGINT);
  sigprocmask(SIG_UNBLOCK, &interrupt, &previousMask_);
  struct sigaction previous {};
  sigaction(SIGINT, nullptr, &previous);
  // Ignored when the program started (nohup, a background job): it stays ignored.
  if (previous.sa_handler != SIG_IGN) {
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    handlerInstalled_ = sigaction(SIGINT, &action, &previousAction_) == 0;
  }
}

LineTerminalIo::~LineTerminalIo() {
  try {
    out_.flush();
  } catch (const ProgramEnd&) {
  }
  if (handlerInstalled_) sigaction(SIGINT, &previousAction_, nullptr);
  sigprocmask(SIG_SETMASK, &previousMask_, nullptr);
  g_wakeWrite = -1;
  for (const int fd : wake_) {
    if (fd >= 0) ::close(fd);
  }
}

bool LineTerminalIo::fillLine() {
  line_.clear();
  next_ = 0;
  for (;;) {
    if (g_interrupt.exchange(false)) {
      dropPending();  // the terminal dropped its half-typed line as well
      line_.push_back(static_cast<char>(kCtrlC));
      return true;
    }
    if (taken_ < whole_) {
      const std::size_t end = pending_.find('\n', taken_);  // there is one: whole_ is behind it
      line_.assign(pending_, taken_, end - taken_);
      line_.push_back(static_cast<char>(kEnter));
      taken_ = end + 1;
      return true;
    }
    const std::size_t unfinished = pending_.size() - taken_;
    if (unfinished >= kUnfinishedKept) {
      line_.assign(pending_, taken_);  // a piece of a long line, without its Enter
      dropPending();
      return true;
    }
    if (ended_) return false;
    out_.flush();
    constexpr int kWake = 2;
    const int ready = waitReadable({in_, wake_[0]}, -1);
    if (ready == kWaitInterrupted) continue;  // a signal: the loop looks at the flag
    if ((ready & kWake) != 0) {
      drainWakePipe(wake_[0]);
      continue;
    }
    char buffer[4096];
    const ssize_t got = ::read(in_, buffer, std::min(sizeof buffer, kUnfinishedKept - unfinished));
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (got <= 0) {
      ended_ = true;  // end of file (Ctrl-D on an empty line), or the terminal hung up
      continue;
    }
    // Only the unfinished line is left: the new bytes go behind it, searched alone.
    pending_.erase(0, taken_);
    taken_ = whole_ = 0;
    const std::string_view fresh(buffer, static_cast<std::size_t>(got));
    const std::size_t lastEnd = fresh.rfind('\n');
    pending_.append(fresh);
    if (lastEnd != std::string_view::npos) whole_ = pending_.size() - fresh.size() + lastEnd + 1;
  }
}

void LineTerminalIo::dropPending() {
  pending_.clear();
  taken_ = whole_ = 0;
}

std::optional<Key> LineTerminalIo::readKey(const Screen&) {
  if (next_ >= line_.size() && !fillLine()) {
    out_.flush();
    return std::nullopt;
  }
  return Key::character(static_cast<std::uint8_t>(line_[next_++]));
}

void LineTerminalIo::discardTypeAhead() {
  ::tcflush(in_, TCIFLUSH);
  dropPending();
  line_.clear();
  next_ = 0;
}

void LineTerminalIo::pause(const Screen&, int milliseconds) {
  out_.flush();
  // Resumed after a signal for what is left.
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

}  // namespace console
