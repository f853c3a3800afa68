#include "console/platform/posix/terminal.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/platform/posix/descriptor_wait.h"
#include "console/platform/terminal_types.h"

namespace console {

namespace {

// Everything a signal handler touches lives here: plain data and lock-free atomics.
struct SavedTerminal {
  int fd = -1;
  termios settings{};
};

SavedTerminal g_saved[2];  // input, and output when it is another terminal
int g_savedCount = 0;
int g_outFd = -1;
int g_inFd = -1;  // the input, when it is a terminal

// What a handler has to give back. Armed until the settings are back: a signal on the normal
// way out after the last bytes were written puts the settings back without writing again.
enum Hold : int {
  kNothing,       // the terminal is as it was found
  kRaw,           // raw mode in force: the prepared bytes, then the settings
  kSettingsOnly,  // the last bytes are out: only the settings
};
std::atomic<int> g_hold{kNothing};

// Bytes at the front of the input that the settings in force before raw mode had turned (an
// Enter's CR made LF), counted by a handler that took raw mode again; -1: none counted.
std::atomic<int> g_cookedWaiting{-1};

constexpr std::size_t kRestoreCapacity = 128;
char g_restore[2][kRestoreCapacity];
std::atomic<std::size_t> g_restoreLength[2] = {0, 0};
std::atomic<int> g_restoreIndex{0};

int g_wake[2] = {-1, -1};
std::atomic<bool> g_resized{false};
std::atomic<bool> g_continued{false};

static_assert(std::atomic<bool>::is_always_lock_free);
static_assert(std::atomic<int>::is_always_lock_free);
static_assert(std::atomic<std::size_t>::is_always_lock_free);

// Signals that end the program (their default action) and are given back first.
constexpr int kEndingSignals[] = {SIGHUP,  SIGINT,  SIGQUIT, SIGTERM, SIGPIPE,  SIGALRM,
                                  SIGUSR1, SIGUSR2, SIGXCPU, SIGXFSZ, SIGVTALRM};
// Crashes: the handler runs on its own stack, since the normal one may be the problem.
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGSYS, SIGTRAP};

// The handlers found at start, by signal number, given back at the end.
struct sigaction g_previous[NSIG];
bool g_installed[NSIG] = {};
char g_alternateStack[1 << 16];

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
  for (int i = 0; i < g_savedCount; ++i) {
    termios raw = g_saved[i].settings;
    makeRaw(raw);
    setSettings(g_saved[i].fd, raw);
  }
  int waiting = 0;
  if (cooked && ::ioctl(g_inFd, FIONREAD, &waiting) == 0) g_cookedWaiting = waiting;
}

// Async-signal-safe: the input's saved settings turn CR into LF.
bool savedInputCooked() {
  return g_inFd >= 0 && g_savedCount > 0 && g_saved[0].fd == g_inFd &&
         turnsCrIntoLf(g_saved[0].settings);
}

// Async-signal-safe.
void restoreSettings() {
  for (int i = 0; i < g_savedCount; ++i) setSettings(g_saved[i].fd, g_saved[i].settings);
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
      pollfd p{fd, POLLOUT, 0};
      ::poll(&p, 1, 100);
    } else {
      return;
    }
  }
}

// Async-signal-safe: the prepared bytes in one write, then the settings, as far as they are
// still owed. True when raw mode was in force.
bool giveBackNow() {
  const int hold = g_hold.exchange(kNothing);
  if (hold == kNothing) return false;
  if (hold == kRaw) {
    const int index = g_restoreIndex.load();
    const std::size_t length = g_restoreLength[index].load();
    if (length > 0 && g_outFd >= 0) writeFromHandler(g_outFd, g_restore[index], length);
  }
  restoreSettings();
  return hold == kRaw;
}

void wakeUp() {
  if (g_wake[1] >= 0) {
    const char byte = 1;
    [[maybe_unused]] ssize_t n = ::write(g_wake[1], &byte, 1);
  }
}

// Empties the wake pipe (non-blocking) once a wait has seen it.
void drainWake() {
  char drain[64];
  while (::read(g_wake[0], drain, sizeof drain) > 0) {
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
    for (int i = 0; i < g_savedCount; ++i) ::tcgetattr(g_saved[i].fd, &g_saved[i].settings);
    enterRawMode(savedInputCooked());
    g_hold = kRaw;
  }
  g_continued = true;
  wakeUp();
  errno = savedErrno;
}

void onContinue(int) {
  const int savedErrno = errno;
  // Stopped without a word (SIGSTOP), the shell has put its own settings back meanwhile: take
  // raw mode again, whatever stopped us. From the background this stops the program again
  // (SIGTTOU) until it is continued in the foreground. After SIGTSTP, onStop does it.
  if (g_hold == kRaw) {
    termios now{};
    enterRawMode(g_inFd >= 0 && ::tcgetattr(g_inFd, &now) == 0 && turnsCrIntoLf(now));
  }
  g_continued = true;
  wakeUp();
  errno = savedErrno;
}

void onResize(int) {
  const int savedErrno = errno;
  g_resized = true;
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
    g_previous[signal] = previous;
    g_installed[signal] = true;
  }
}

void uninstallAll() {
  for (int s = 1; s < NSIG; ++s) {
    if (g_installed[s]) sigaction(s, &g_previous[s], nullptr);
    g_installed[s] = false;
  }
}

// For the tests, which deliver a signal at these steps of the normal way out: with
// RESISTOR_TRAINER_STOP_AT_GIVE_BACK set to a step's number the program stops itself there.
void stopHereForTests(int step) {
  const char* at = std::getenv("RESISTOR_TRAINER_STOP_AT_GIVE_BACK");
  if (at != nullptr && at[0] == static_cast<char>('0' + step) && at[1] == '\0') raise(SIGSTOP);
}

bool sameDevice(int a, int b) {
  struct stat sa {
  }, sb{};
  if (fstat(a, &sa) != 0 || fstat(b, &sb) != 0) return false;
  return sa.st_rdev == sb.st_rdev;
}

}  // namespace

TerminalTraits Terminal::traits() const {
  TerminalTraits traits;
  // Only the character set is asked for; the program keeps running in the "C" locale.
  const char* previous = std::setlocale(LC_CTYPE, nullptr);
  const std::string keep = previous ? previous : "C";
  if (std::setlocale(LC_CTYPE, "")) {
    std::string codeset = nl_langinfo(CODESET);
    std::transform(codeset.begin(), codeset.end(), codeset.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    traits.utf8 = codeset == "utf-8" || codeset == "utf8";
  } else {
    traits.utf8 = false;
  }
  std::setlocale(LC_CTYPE, keep.c_str());
  const char* term = std::getenv("TERM");
  const bool inTmux = std::getenv("TMUX") != nullptr;
  const bool inScreen = std::getenv("STY") != nullptr;
  traits.cursorStyle = cursorStyleFor(term ? term : "", inTmux, inScreen);
  traits.cursorStyleQuery =
      traits.cursorStyle == CursorStyleForm::Decscusr && cursorStyleQueryFor(term ? term : "");
  traits.bracketedPaste = bracketedPasteFor(term ? term : "");
  traits.mouseReports = mouseReportsFor(term ? term : "");
  traits.backgroundErase = backgroundEraseFor(term ? term : "", inTmux, inScreen);
  traits.cursorInForeground = cursorDrawnInForeground(term ? term : "");
  const char* colorFgBg = std::getenv("COLORFGBG");
  traits.cursorColourBack = cursorColourBackFor(term ? term : "", "", colorFgBg ? colorFgBg : "");
  traits.foregroundCursor =
      mltermForegroundCursor(term ? term : "", std::getenv("MLTERM") != nullptr, inTmux, inScreen);
  return traits;
}

Terminal::Terminal(int inFd, int outFd) : in_(inFd), out_(outFd) {
  g_outFd = outFd;
  g_savedCount = 0;
  termios settings{};
  g_inFd = -1;
  g_cookedWaiting = -1;
  if (::tcgetattr(inFd, &settings) == 0) {
    g_inFd = inFd;
    g_saved[g_savedCount++] = SavedTerminal{inFd, settings};
    erase_ = settings.c_cc[VERASE] == _POSIX_VDISABLE ? 0 : settings.c_cc[VERASE];
  }
  if (!sameDevice(inFd, outFd) && ::tcgetattr(outFd, &settings) == 0) {
    g_saved[g_savedCount++] = SavedTerminal{outFd, settings};
  }

  if (::pipe2(g_wake, O_CLOEXEC | O_NONBLOCK) != 0) g_wake[0] = g_wake[1] = -1;
  stack_t stack{};
  stack.ss_sp = g_alternateStack;
  stack.ss_size = sizeof g_alternateStack;
  sigaltstack(&stack, nullptr);
  for (int s : kEndingSignals) install(s, onEnd, 0);
  for (int s : kCrashSignals) install(s, onEnd, SA_ONSTACK);
  install(SIGTSTP, onStop, SA_RESTART);
  install(SIGCONT, onContinue, SA_RESTART);
  install(SIGWINCH, onResize, SA_RESTART);

  setRestoreBytes("\x1b[?25h");
  // Keys typed before the program took the terminal went through its settings until now.
  enterRawMode(savedInputCooked());
  g_hold = kRaw;
}

Terminal::~Terminal() {
  giveBackNow();
  uninstallAll();
  for (int& fd : g_wake) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
  g_savedCount = 0;
}

TerminalSize Terminal::size() const {
  winsize ws{};
  if (::ioctl(out_, TIOCGWINSZ, &ws) != 0 && ::ioctl(in_, TIOCGWINSZ, &ws) != 0) return {0, 0};
  return TerminalSize{ws.ws_row, ws.ws_col};
}

Terminal::Wake Terminal::wait(int milliseconds) {
  pollfd fds[2] = {{in_, POLLIN, 0}, {g_wake[0], POLLIN, 0}};
  const int n = ::poll(fds, g_wake[0] >= 0 ? 2 : 1, milliseconds);
  if (n < 0) return Wake::Signal;  // interrupted: the caller looks at the flags
  if (n == 0) return Wake::Timeout;
  if (fds[0].revents != 0) input_ = Input::Ready;
  if (fds[1].revents != 0) {
    drainWake();
    return Wake::Signal;
  }
  return Wake::Input;
}

void Terminal::sleep(int milliseconds) {
  pollfd fd{g_wake[0], POLLIN, 0};
  if (::poll(&fd, g_wake[0] >= 0 ? 1 : 0, milliseconds) > 0) drainWake();
}

bool Terminal::read(std::string& into) {
  if (ended_ || input_ == Input::Drained) return false;
  if (input_ == Input::Unknown) {
    pollfd fd{in_, POLLIN, 0};
    if (::poll(&fd, 1, 0) <= 0) return false;
  }
  if (g_cookedWaiting.load(std::memory_order_relaxed) >= 0) {
    cooked_ = static_cast<std::size_t>(g_cookedWaiting.exchange(-1));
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
  g_cookedWaiting = -1;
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
  return g_resized.exchange(false);
}
bool Terminal::takeContinued() {
  return g_continued.exchange(false);
}

void Terminal::setRestoreBytes(std::string_view bytes) {
  // Fill the buffer the handlers do not use, then switch over.
  const int next = 1 - g_restoreIndex.load();
  const std::size_t length = std::min(bytes.size(), kRestoreCapacity);
  std::memcpy(g_restore[next], bytes.data(), length);
  g_restoreLength[next] = length;
  g_restoreIndex = next;
}

void Terminal::giveBack(std::string_view finalBytes) {
  if (g_hold != kRaw) return;
  write(finalBytes);
  // From here a signal puts back the settings only; a stop meanwhile has given back all.
  int raw = kRaw;
  if (!g_hold.compare_exchange_strong(raw, kSettingsOnly)) return;
  stopHereForTests(1);
  restoreSettings();
  stopHereForTests(2);
  g_hold = kNothing;
}

}  // namespace console
