#include "console/posix/terminal.h"

#include <fcntl.h>
#include <langinfo.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "console/io/setup_stack.h"
#include "console/posix/descriptor_wait.h"
#include "console/posix/standard_streams.h"
#include "console/terminal/leave_state.h"

namespace console {

namespace {

// Signals that end the program (their default action) and are given back first.
constexpr int kEndingSignals[] = {SIGHUP,  SIGINT,  SIGQUIT, SIGTERM, SIGPIPE,  SIGALRM,
                                  SIGUSR1, SIGUSR2, SIGXCPU, SIGXFSZ, SIGVTALRM};
// Crashes: the handler runs on its own stack, since the normal one may be the problem.
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGSYS, SIGTRAP};

struct SavedTerminal {
  int fd = 0;
  termios settings{};
};

// Everything a signal handler touches, in one place: plain data written before the handlers
// can see it, and lock-free atomics for what changes under them. All zero until a Terminal
// sets it up, descriptors included, so that it lies in .bss: its 84 KiB, the signal stack
// mostly, cost no memory until used, where data holding a -1 is paged in from the file.
struct Shared {
  SetupStack setup;
  SavedTerminal saved[2];  // input, and output when it is another terminal
  int savedCount = 0;
  int outFd = 0;
  int inFd = 0;  // the input, when it is a terminal; else -1
  // The screen's terminal read for Ctrl-C, when the keys come from elsewhere; else -1. What
  // was typed there is flushed when the settings go back, so that none of it runs at the shell.
  int screenKeys = 0;
  bool screenKeysOpened = false;  // opened for this, not the output's own descriptor

  // Bytes at the front of the input that the settings in force before raw mode had turned (an
  // Enter's CR made LF), counted by a handler that took raw mode again; -1: none counted.
  std::atomic<int> cookedWaiting{0};

  // What the leave bytes are made of, double-buffered, and the room they are made in: a
  // handler formats them from the state in use.
  LeaveStore leave;
  char leaveBytes[LeaveState::kCapacity] = {};

  int wake[2] = {0, 0};  // -1 when there is none
  std::atomic<bool> resized{false};
  std::atomic<bool> continued{false};

  // The handlers and the signal stack found at start, given back at the end.
  struct sigaction previous[NSIG] = {};
  bool installed[NSIG] = {};
  stack_t previousStack{};
  bool stackSet = false;
  // Aligned as a stack, and for the sanitizer, which marks the whole of it on every throw.
  alignas(64) char alternateStack[1 << 16] = {};
};

Shared g_shared;

static_assert(std::atomic<bool>::is_always_lock_free);
static_assert(std::atomic<int>::is_always_lock_free);
static_assert(std::atomic<std::size_t>::is_always_lock_free);

void setSettings(int fd, const termios& settings) {
  while (::tcsetattr(fd, TCSANOW, &settings) != 0 && errno == EINTR) {
  }
}

void makeRaw(termios& t) {
  // Keys, not signals or flow control; CR stays 13; output goes out as it is.
  t.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INLCR | IGNCR | INPCK | ISTRIP | IXON);
  t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  t.c_cflag |= CS8;
  t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN | ISIG);
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
}

bool turnsCrIntoLf(const termios& t) {
  return (t.c_iflag & ICRNL) != 0 && (t.c_iflag & IGNCR) == 0;
}

// Async-signal-safe. `cooked`: the input's settings in force until now turned CR into LF, so
// the bytes waiting once raw mode is set are counted as theirs.
void enterRawMode(bool cooked) {
  for (int i = 0; i < g_shared.savedCount; ++i) {
    termios raw = g_shared.saved[i].settings;
    makeRaw(raw);
    setSettings(g_shared.saved[i].fd, raw);
  }
  int waiting = 0;
  if (cooked && ::ioctl(g_shared.inFd, FIONREAD, &waiting) == 0) g_shared.cookedWaiting = waiting;
}

// Async-signal-safe: the input's saved settings turn CR into LF.
bool savedInputCooked() {
  return g_shared.inFd >= 0 && g_shared.savedCount > 0 && g_shared.saved[0].fd == g_shared.inFd &&
         turnsCrIntoLf(g_shared.saved[0].settings);
}

// Async-signal-safe.
void restoreSettings() {
  for (int i = 0; i < g_shared.savedCount; ++i) {
    setSettings(g_shared.saved[i].fd, g_shared.saved[i].settings);
  }
}

// Async-signal-safe: writes all of `bytes`, normally in one call. A descriptor left
// non-blocking that is full is waited on, for a second at most in all.
void writeFromHandler(int fd, const char* bytes, std::size_t length) {
  int waits = 0;
  while (length > 0) {
    const ssize_t n = ::write(fd, bytes, length);
    if (n > 0) {
      bytes += n;
      length -= static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && waits++ < 10) {
      waitWritable(fd, 100);
    } else {
      return;
    }
  }
}

// The undos of the set-up's steps; those above the handlers are async-signal-safe.

void closeWakePipe(void*) {
  for (int& fd : g_shared.wake) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
}

void restoreSignalStack(void*) {
  if (g_shared.stackSet) sigaltstack(&g_shared.previousStack, nullptr);
  g_shared.stackSet = false;
}

void uninstallAll(void*) {
  for (int s = 1; s < NSIG; ++s) {
    if (g_shared.installed[s]) sigaction(s, &g_shared.previous[s], nullptr);
    g_shared.installed[s] = false;
  }
}

void leaveRawMode(void*) {
  if (g_shared.screenKeys >= 0) ::tcflush(g_shared.screenKeys, TCIFLUSH);
  restoreSettings();
}

void closeScreenKeys(void*) {
  if (g_shared.screenKeysOpened) ::close(g_shared.screenKeys);
  g_shared.screenKeysOpened = false;
  g_shared.screenKeys = -1;
}

// The output's terminal, for reading: its own descriptor when that was opened for reading too,
// as a shell's usually is; else the terminal opened anew. -1 when neither can be had, and for a
// terminal other than the session's own, whose keys are someone else's.
int openScreenKeys(int outFd) {
  if (::tcgetsid(outFd) != ::getsid(0)) return -1;
  const int flags = ::fcntl(outFd, F_GETFL);
  if (flags >= 0 && (flags & O_ACCMODE) == O_RDWR) return outFd;
  char name[256];
  if (::ttyname_r(outFd, name, sizeof name) != 0) return -1;
  const int fd = ::open(name, O_RDONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  if (fd >= FD_SETSIZE) {  // beyond what a wait takes: only with a thousand left open
    ::close(fd);
    return -1;
  }
  g_shared.screenKeysOpened = fd >= 0;
  return fd;
}

// The leave bytes (the renderer's undo and the screen drawn again in the terminal's colours,
// kept up to date by the console) in one write.
void writeLeaveBytes(void*) {
  const std::size_t length = formatLeave(g_shared.leave.current(), true, g_shared.leaveBytes);
  if (length > 0 && g_shared.outFd >= 0) {
    writeFromHandler(g_shared.outFd, g_shared.leaveBytes, length);
  }
}

// The set-up's steps, in the order they are taken, undone in the reverse order. Each step's
// undo is pushed before the step is taken, so that it is owed from the start; once in force, a
// step's depth on the stack is its place here. A handler gives back what lies above the
// handlers; with the terminal taken the leave bytes are owed, then the settings.
void openWakePipeStep();
void openScreenKeysStep();
void setSignalStack();
void installHandlers();
void takeRawMode();

constexpr SetupStep kSetupSteps[] = {
    {openWakePipeStep, closeWakePipe},
    {openScreenKeysStep, closeScreenKeys},
    {setSignalStack, restoreSignalStack},
    {installHandlers, uninstallAll},
    {takeRawMode, leaveRawMode},  // the settings owed
    {[] {}, writeLeaveBytes},     // the terminal taken: the leave bytes owed as well
};
constexpr std::size_t kHandlersInstalled = depthOf(kSetupSteps, uninstallAll);
constexpr std::size_t kRawMode = depthOf(kSetupSteps, leaveRawMode);
constexpr std::size_t kTerminalTaken = depthOf(kSetupSteps, writeLeaveBytes);
static_assert(kHandlersInstalled < kRawMode && kRawMode + 1 == kTerminalTaken &&
              kTerminalTaken == std::size(kSetupSteps));

// Async-signal-safe: what the handlers guard, given back as far as it is still owed: the
// leave bytes, then the settings. True when the terminal was taken in full.
bool giveBackNow() {
  return g_shared.setup.unwindFromSignal(kHandlersInstalled) == kTerminalTaken - kHandlersInstalled;
}

void wakeUp() {
  if (g_shared.wake[1] >= 0) {
    const char byte = 1;
    [[maybe_unused]] ssize_t n = ::write(g_shared.wake[1], &byte, 1);
  }
}

void unblock(int signal) {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

void setDefault(int signal) {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
}

void onEnd(int signal) {
  giveBackNow();
  // The default action, so that the parent sees what ended the program.
  setDefault(signal);
  unblock(signal);
  raise(signal);
}

void install(int signal, void (*handler)(int), int flags);

void onStop(int) {
  const int savedErrno = errno;
  const bool wasRaw = giveBackNow();
  setDefault(SIGTSTP);
  unblock(SIGTSTP);
  raise(SIGTSTP);
  // Continued. The shell may have changed the settings while we were stopped: keep those.
  struct sigaction action {};
  action.sa_handler = onStop;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGTSTP, &action, nullptr);
  if (wasRaw) {
    for (int i = 0; i < g_shared.savedCount; ++i) {
      ::tcgetattr(g_shared.saved[i].fd, &g_shared.saved[i].settings);
    }
    // Owed again before raw mode is back, so that a signal meanwhile still gives it back.
    g_shared.setup.rearm(kTerminalTaken);
    enterRawMode(savedInputCooked());
  }
  g_shared.continued = true;
  wakeUp();
  errno = savedErrno;
}

void onContinue(int) {
  const int savedErrno = errno;
  // Stopped without a word (SIGSTOP), the shell has put its own settings back meanwhile: take
  // raw mode again, whatever stopped us. From the background this stops the program again
  // (SIGTTOU) until it is continued in the foreground. After SIGTSTP, onStop does it.
  if (g_shared.setup.depth() == kTerminalTaken) {
    termios now{};
    enterRawMode(g_shared.inFd >= 0 && ::tcgetattr(g_shared.inFd, &now) == 0 && turnsCrIntoLf(now));
  }
  g_shared.continued = true;
  wakeUp();
  errno = savedErrno;
}

void onResize(int) {
  const int savedErrno = errno;
  g_shared.resized = true;
  wakeUp();
  errno = savedErrno;
}

void install(int signal, void (*handler)(int), int flags) {
  struct sigaction previous {};
  if (sigaction(signal, nullptr, &previous) != 0) return;
  // A signal ignored when the program started stays ignored (nohup, a non-interactive shell).
  if (previous.sa_handler == SIG_IGN && signal != SIGCONT && signal != SIGWINCH) return;
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  if (sigaction(signal, &action, nullptr) == 0) {
    g_shared.previous[signal] = previous;
    g_shared.installed[signal] = true;
  }
}

// The set-up's steps (kSetupSteps).

void openWakePipeStep() {
  openWakePipe(g_shared.wake);
}

// The keys from elsewhere, the screen on a terminal: its Ctrl-C must still reach the program.
void openScreenKeysStep() {
  g_shared.screenKeys = -1;
  if (g_shared.inFd < 0 && g_shared.savedCount > 0) {
    g_shared.screenKeys = openScreenKeys(g_shared.outFd);
  }
}

void setSignalStack() {
  stack_t stack{};
  stack.ss_sp = g_shared.alternateStack;
  stack.ss_size = sizeof g_shared.alternateStack;
  g_shared.stackSet = sigaltstack(&stack, &g_shared.previousStack) == 0;
}

void installHandlers() {
  for (int s : kEndingSignals) install(s, onEnd, 0);
  for (int s : kCrashSignals) install(s, onEnd, SA_ONSTACK);
  install(SIGTSTP, onStop, SA_RESTART);
  install(SIGCONT, onContinue, SA_RESTART);
  install(SIGWINCH, onResize, SA_RESTART);
}

// Keys typed before the program took the terminal went through its settings until now.
void takeRawMode() {
  enterRawMode(savedInputCooked());
}

bool sameDevice(int a, int b) {
  struct stat sa {
  }, sb{};
  if (fstat(a, &sa) != 0 || fstat(b, &sb) != 0) return false;
  return sa.st_rdev == sb.st_rdev;
}

}  // namespace

namespace {

std::string variable(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

}  // namespace

TerminalFacts Terminal::facts() const {
  TerminalFacts facts;
  facts.term = variable("TERM");
  facts.inTmux = std::getenv("TMUX") != nullptr;
  facts.inScreen = std::getenv("STY") != nullptr;
  facts.mltermVariable = std::getenv("MLTERM") != nullptr;
  facts.colorFgBg = variable("COLORFGBG");
  facts.codeset = localeCodeset();
  return facts;
}

Terminal::Terminal(int inFd, int outFd) : in_(inFd), out_(outFd) {
  g_shared.outFd = outFd;
  g_shared.savedCount = 0;
  termios settings{};
  g_shared.inFd = -1;
  g_shared.cookedWaiting = -1;
  if (::tcgetattr(inFd, &settings) == 0) {
    g_shared.inFd = inFd;
    g_shared.saved[g_shared.savedCount++] = SavedTerminal{inFd, settings};
    erase_ = settings.c_cc[VERASE] == _POSIX_VDISABLE ? 0 : settings.c_cc[VERASE];
  }
  if (!sameDevice(inFd, outFd) && ::tcgetattr(outFd, &settings) == 0) {
    g_shared.saved[g_shared.savedCount++] = SavedTerminal{outFd, settings};
  }

  // Owed by the last step until the first drawing.
  setRestoreBytes("\x1b[?25h");
  // The stack is empty here: the Terminal before, if any, has unwound it.
  takeSteps(g_shared.setup, kSetupSteps);
  screenKeys_ = g_shared.screenKeys;
}

Terminal::~Terminal() {
  g_shared.setup.unwind(0);
  g_shared.savedCount = 0;
}

TerminalSize Terminal::size() const {
  winsize ws{};
  if (::ioctl(out_, TIOCGWINSZ, &ws) != 0 && ::ioctl(in_, TIOCGWINSZ, &ws) != 0) return {0, 0};
  return TerminalSize{ws.ws_row, ws.ws_col};
}

Terminal::Wake Terminal::wait(int milliseconds) {
  constexpr int kInput = 1, kWake = 2, kScreenKeys = 4;
  const int ready = waitReadable({in_, g_shared.wake[0], screenKeys_}, milliseconds);
  if (ready == kWaitInterrupted) return Wake::Signal;  // the caller looks at the flags
  if (ready == 0) return Wake::Timeout;
  if ((ready & kInput) != 0) input_ = Input::Ready;
  if ((ready & kScreenKeys) != 0) takeScreenKeys();
  if ((ready & kWake) != 0) {
    drainWakePipe(g_shared.wake[0]);
    return Wake::Signal;
  }
  // Keys at the screen alone: the caller looks at the interrupt.
  return (ready & kInput) != 0 ? Wake::Input : Wake::Signal;
}

void Terminal::takeScreenKeys() {
  char keys[1024];
  const ssize_t n = ::read(screenKeys_, keys, sizeof keys);
  if (n > 0) {
    if (std::memchr(keys, 3, static_cast<std::size_t>(n)) != nullptr) interrupted_ = true;
    return;
  }
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
  screenKeys_ = -1;  // hung up or gone: it would wake every wait from now on
}

bool Terminal::takeInterrupt() {
  return std::exchange(interrupted_, false);
}

void Terminal::sleep(int milliseconds) {
  if (waitReadable({g_shared.wake[0]}, milliseconds) > 0) drainWakePipe(g_shared.wake[0]);
}

bool Terminal::read(std::string& into) {
  if (ended_ || input_ == Input::Drained) return false;
  if (input_ == Input::Unknown) {
    constexpr int kInput = 1, kScreenKeys = 2;
    const int ready = waitReadable({in_, screenKeys_}, 0);
    if (ready <= 0) return false;
    if ((ready & kScreenKeys) != 0) takeScreenKeys();
    // Ctrl-C at the screen goes before whatever the stream has.
    if (interrupted_ || (ready & kInput) == 0) return false;
  }
  if (g_shared.cookedWaiting.load(std::memory_order_relaxed) >= 0) {
    cooked_ = static_cast<std::size_t>(g_shared.cookedWaiting.exchange(-1));
  }
  char buffer[4096];
  const ssize_t n = ::read(in_, buffer, sizeof buffer);
  if (cooked_ > 0 && n > 0) {
    // Typed under the settings before raw mode: there an LF is what Enter's CR became.
    const std::size_t turned = std::min(cooked_, static_cast<std::size_t>(n));
    std::replace(buffer, buffer + turned, '\n', '\r');
    cooked_ -= turned;
  }
  // A read that got less than it asked for took all there was.
  input_ = n > 0 && static_cast<std::size_t>(n) < sizeof buffer ? Input::Drained : Input::Unknown;
  if (n > 0) {
    into.append(buffer, static_cast<std::size_t>(n));
    return true;
  }
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return false;
  ended_ = true;  // end of file, or EIO once the terminal has hung up
  return false;
}

void Terminal::discardInput() {
  ::tcflush(in_, TCIFLUSH);
  cooked_ = 0;
  g_shared.cookedWaiting = -1;
  input_ = Input::Unknown;
}

void Terminal::write(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(out_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      waitUntilWritable(out_);  // left non-blocking by the parent: full for now
      continue;
    }
    if (n <= 0) return;  // the terminal is gone; the input side notices and ends the program
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

bool Terminal::takeResized() {
  return g_shared.resized.exchange(false);
}
bool Terminal::takeContinued() {
  return g_shared.continued.exchange(false);
}

void Terminal::setRestoreBytes(std::string_view bytes) {
  LeaveState state{};
  setLeavePart(state.settings.head, state.settings.headLength, bytes);
  g_shared.leave.update(state, kLeaveSettingsChanged);
}

void Terminal::setLeaveState(const LeaveState& state, std::uint32_t changed) {
  g_shared.leave.update(state, changed);
}

void Terminal::giveBack(std::string_view finalBytes) {
  SetupStack& setup = g_shared.setup;
  if (setup.depth() != kTerminalTaken) return;
  write(finalBytes);
  // The final bytes end with the renderer's undo: from here a signal puts back the settings
  // only. A stop meanwhile has given back all.
  if (!setup.drop(kTerminalTaken)) return;
  // The settings stay owed until they are back.
  setup.undoOnly(kRawMode);
  setup.drop(kRawMode);
}

}  // namespace console
