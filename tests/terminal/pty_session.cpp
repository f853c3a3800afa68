#include "pty_session.h"

#include <fcntl.h>
#include <poll.h>
#include <semaphore.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "support/pty_child.h"

namespace pty_test {

namespace {

using Clock = std::chrono::steady_clock;

// Never negative, because poll() would take a negative timeout as "wait for ever". Fractions are
// cut off, so less than 1 ms left counts as 0.
int msLeft(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// A pid or a wait status, on the pipe from the job-control parent.
void report(int fd, int value) {
  writeAll(fd, std::string_view(reinterpret_cast<const char*>(&value), sizeof value));
}

// Example for three bytes: U+2588 gives 0xE0|0x2, 0x80|0x16 and 0x80|0x08, that is E2 96 88.
void appendUtf8(std::string& out, std::uint32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// The user pointer is the session's cursor_, as registered in the constructor. Returning 1 tells
// libvterm the property was handled; those not listed here are accepted and dropped.
int onProperty(VTermProp prop, VTermValue* value, void* user) {
  auto* cursor = static_cast<CursorProperties*>(user);
  if (prop == VTERM_PROP_CURSORVISIBLE) cursor->visible = value->boolean != 0;
  if (prop == VTERM_PROP_CURSORSHAPE) cursor->shape = value->number;
  if (prop == VTERM_PROP_CURSORBLINK) cursor->blink = value->boolean != 0;
  return 1;
}

}  // namespace

// The callbacks of the emulator that erases in the default colours.
struct PlainTerminal {
  static Session& of(void* user) { return *static_cast<Session*>(user); }
  // Row and column count from 0 and the cells lie row after row: with 80 columns, row 2, column 5
  // is element 165. Nothing checks the range.
  static char& cell(Session& s, int row, int column) {
    return s.writtenBlack_[static_cast<std::size_t>(row * s.options_.columns + column)];
  }
  // Takes the background from the pen at the moment the glyph is written. Only palette entry 0
  // counts as black, so an RGB background does not, even 0,0,0. A wide glyph marks each column it
  // covers, cut off at the right edge.
  static int putGlyph(VTermGlyphInfo* info, VTermPos pos, void* user) {
    Session& s = of(user);
    VTermValue bg{};
    vterm_state_get_penattr(vterm_obtain_state(s.plain_), VTERM_ATTR_BACKGROUND, &bg);
    const bool black = VTERM_COLOR_IS_INDEXED(&bg.color) && bg.color.indexed.idx == 0;
    for (int i = 0; i < info->width && pos.col + i < s.options_.columns; ++i) {
      cell(s, pos.row, pos.col + i) = black;
    }
    return 1;
  }
  // Copies from a snapshot because source and destination overlap when scrolling. Moving down by
  // one row in place would copy row 1 to row 2, then that same content on to row 3.
  static int moveRect(VTermRect dest, VTermRect src, void* user) {
    Session& s = of(user);
    const std::vector<char> before = s.writtenBlack_;
    for (int r = 0; r < dest.end_row - dest.start_row; ++r) {
      for (int c = 0; c < dest.end_col - dest.start_col; ++c) {
        cell(s, dest.start_row + r, dest.start_col + c) = before[static_cast<std::size_t>(
            (src.start_row + r) * s.options_.columns + src.start_col + c)];
      }
    }
    return 1;
  }
  // Clears the marks whatever the pen's background is: on this terminal an erased cell takes the
  // default colour, so it has to be written to become black.
  static int erase(VTermRect rect, int, void* user) {
    Session& s = of(user);
    for (int r = rect.start_row; r < rect.end_row; ++r) {
      for (int c = rect.start_col; c < rect.end_col; ++c) cell(s, r, c) = 0;
    }
    return 1;
  }
};

namespace {

// Global because a signal handler gets no argument of its own. The handlers test for > 0, since
// kill(-1, ...) would signal every process it may reach.
pid_t g_job = -1;

// As a shell does: a hang-up of the terminal is passed on to the job.
void passHangUp(int) {
  if (g_job > 0) kill(g_job, SIGHUP);
}

// Asked for by the test with SIGUSR1 and SIGUSR2: the terminal for the parent or the job.
void takeForeground(int) {
  // The parent is in the background when this is asked for, where tcsetpgrp() would stop it with
  // SIGTTOU had runParent() not ignored that signal.
  tcsetpgrp(0, getpgrp());
}
void giveForeground(int) {
  if (g_job > 0) tcsetpgrp(0, g_job);
}

// Runs in the job-control parent: starts the program as a job of its own and reports every
// change of its state on `reports`.
[[noreturn]] void runParent(const SessionOptions& options, int slave, int reports) {
  takeTerminal(slave);
  if (!useDescriptors(slave, slave, slave)) _exit(119);
  int go[2];
  if (pipe(go) != 0) _exit(120);
  const pid_t pid = fork();
  if (pid == 0) {
    close(go[1]);
    setpgid(0, 0);
    char byte;
    if (read(go[0], &byte, 1) != 1) _exit(121);
    close(go[0]);
    close(reports);
    rlimit none{0, 0};
    setrlimit(RLIMIT_CORE, &none);
    for (int s : options.ignoredSignals) signal(s, SIG_IGN);
    sigset_t blocked;
    sigemptyset(&blocked);
    for (int s : options.blockedSignals) sigaddset(&blocked, s);
    sigprocmask(SIG_BLOCK, &blocked, nullptr);
    // The terminal at 0, 1 and 2 unless a file is given for one.
    const std::string* files[3] = {&options.inputFile, &options.outputFile, &options.errorFile};
    int fds[3] = {0, 1, 2};
    for (int fd = 0; fd <= 2; ++fd) {
      if (files[fd]->empty()) continue;
      fds[fd] = open(files[fd]->c_str(), fd == 0 ? O_RDONLY : O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (fds[fd] < 0) _exit(122 + fd);
    }
    if (!useDescriptors(fds[0], fds[1], fds[2])) _exit(125);
    for (int fd : options.closedDescriptors) close(fd);
    if (options.nonBlocking) {
      for (int fd = 0; fd <= 2; ++fd) {
        const int flags = fcntl(fd, F_GETFL);
        if (flags >= 0) fcntl(fd, F_SETFL, flags | O_NONBLOCK);
      }
    }
    Environment environment{
        {"TERM", options.term},
        {"COLORFGBG",
         options.colorFgBg.empty() ? std::nullopt : std::optional<std::string>(options.colorFgBg)},
        {"LANG", options.lang},
        {"LC_ALL", std::nullopt},
        {"LC_CTYPE", std::nullopt},
        {"TMUX", std::nullopt},
        {"STY", std::nullopt},
        {"MLTERM", std::nullopt}};
    for (const auto& [name, value] : options.environment) environment.emplace_back(name, value);
    setEnvironment(environment);
    std::vector<std::string> argv = options.wrapper;
    if (argv.empty() && !options.frozenClock.empty()) {
      // Timeouts keep running on the monotonic clock.
      setenv("TZ", "UTC", 1);
      removeFaketimeObjects(getpid());
      argv = {"faketime", "--exclude-monotonic", "-f", options.frozenClock};
    }
    argv.emplace_back(RT_PROGRAM);
    exec(argv);
  }
  close(go[0]);
  setpgid(pid, pid);
  signal(SIGTTOU, SIG_IGN);
  tcsetpgrp(0, pid);
  g_job = pid;
  signal(SIGHUP, passHangUp);  // and stay to report the program's end
  signal(SIGUSR1, takeForeground);
  signal(SIGUSR2, giveForeground);
  writeAll(go[1], "g");
  close(go[1]);
  report(reports, pid);
  for (;;) {
    // A faketime killed by a signal (the destructor's SIGKILL, a SIGTERM or SIGHUP sent to
    // pid()) cannot remove its objects: removed here while it is a zombie, its pid still held.
    siginfo_t info{};
    if (!options.frozenClock.empty() &&
        waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WSTOPPED | WCONTINUED | WNOWAIT) ==
            0 &&
        (info.si_code == CLD_KILLED || info.si_code == CLD_DUMPED)) {
      removeFaketimeObjects(pid);
    }
    int status = 0;
    const pid_t got = waitpid(pid, &status, WUNTRACED | WCONTINUED);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) _exit(0);
    report(reports, status);
    if (WIFEXITED(status) || WIFSIGNALED(status)) _exit(0);
  }
}

}  // namespace

Session::Session(SessionOptions options) : options_(std::move(options)) {
  Terminal terminal(options_.rows, options_.columns);
  tcgetattr(terminal.slave(), &initial_);
  master_ = terminal.releaseMaster();
  send(options_.typedAhead);  // through the cooked settings, echoed when the output is read
  int reports[2];
  if (pipe2(reports, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  parent_ = fork();
  if (parent_ == 0) {
    close(master_);
    close(reports[0]);
    runParent(options_, terminal.slave(), reports[1]);
  }
  terminal.closeSlave();
  close(reports[1]);
  status_ = reports[0];

  vt_ = vterm_new(options_.rows, options_.columns);
  vterm_set_utf8(vt_, 1);
  screen_ = vterm_obtain_screen(vt_);
  static const VTermScreenCallbacks callbacks = {nullptr, nullptr, nullptr, onProperty,
                                                 nullptr, nullptr, nullptr, nullptr};
  vterm_screen_set_callbacks(screen_, &callbacks, &cursor_);
  vterm_screen_reset(screen_, 1);
  vterm_output_set_callback(
      vt_,
      [](const char* bytes, std::size_t length, void* user) {
        auto* self = static_cast<Session*>(user);
        // The emulator's answers (the cursor position report) go back to the program.
        const bool styleAnswer = length >= 2 && bytes[0] == '\x1b' && bytes[1] == 'P';
        if (styleAnswer && !self->options_.answerCursorStyleQuery) return;
        if (self->options_.answerCursorQuery && self->master_ >= 0) {
          writeAll(self->master_, std::string_view(bytes, length));
        }
      },
      this);

  if (!options_.backgroundColourErase) {
    plain_ = vterm_new(options_.rows, options_.columns);
    vterm_set_utf8(plain_, 1);
    writtenBlack_.assign(static_cast<std::size_t>(options_.rows * options_.columns), 0);
    // Scrolling is left to libvterm's fallback: a move, then an erase of what was uncovered.
    static const VTermStateCallbacks plainCallbacks = {PlainTerminal::putGlyph,
                                                       nullptr,
                                                       nullptr,
                                                       PlainTerminal::moveRect,
                                                       PlainTerminal::erase,
                                                       nullptr,
                                                       nullptr,
                                                       nullptr,
                                                       nullptr,
                                                       nullptr,
                                                       nullptr};
    VTermState* state = vterm_obtain_state(plain_);
    vterm_state_set_callbacks(state, &plainCallbacks, this);
    vterm_state_reset(state, 1);
    vterm_output_set_callback(
        plain_, [](const char*, std::size_t, void*) {}, nullptr);
  }

  int pidValue = -1;
  pollfd p{status_, POLLIN, 0};
  if (poll(&p, 1, kWaitMs) == 1 && read(status_, &pidValue, sizeof pidValue) == sizeof pidValue) {
    pid_ = pidValue;
  } else {
    throw std::runtime_error("the program did not start");
  }
}

// The program is killed before the parent is waited for, because the parent exits only once its
// job has ended; waiting first could block for ever.
Session::~Session() {
  if (!ended_ && pid_ > 0) kill(pid_, SIGKILL);
  if (pid_ > 0) kill(pid_, SIGCONT);
  if (master_ >= 0) close(master_);
  if (parent_ > 0) waitpid(parent_, nullptr, 0);
  if (status_ >= 0) close(status_);
  if (vt_) vterm_free(vt_);
  if (plain_) vterm_free(plain_);
}

void Session::send(std::string_view bytes) {
  writeAll(master_, bytes);
}

bool Session::pump(int ms) {
  if (master_ < 0) return false;
  const std::size_t from = output_.size();
  if (!readSome(master_, output_, ms)) return false;
  const std::string_view got = std::string_view(output_).substr(from);
  received_ += got.size();
  // Before the emulator answers the position query that follows it.
  if (!options_.cursorColourAnswer.empty() && (got.find("\x1b]12;?\a") != std::string_view::npos ||
                                               got.find("\x1b]10;?\a") != std::string_view::npos)) {
    writeAll(master_, options_.cursorColourAnswer);
  }
  vterm_input_write(vt_, got.data(), got.size());
  if (plain_) vterm_input_write(plain_, got.data(), got.size());
  return true;
}

// Tests the condition before looking at the time, so it is tested at least once even with ms = 0,
// and once more after the last pump.
bool Session::waitUntil(const std::function<bool()>& done, int ms) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    if (done()) return true;
    const int left = msLeft(deadline);
    if (left == 0) return false;
    // Output wakes us at once; the timeout only bounds conditions that are not output.
    pump(std::min(left, 20));
  }
}

// The text must be the whole row without trailing spaces, since row() strips them; rows count from
// 1.
bool Session::waitForRow(int r, std::string_view text, int ms) {
  return waitUntil([&] { return row(r) == text; }, ms);
}

// Takes the full time even when the terminal is quiet; drainUntilQuiet() is the one that returns
// early.
void Session::drain(int ms) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
  while (msLeft(deadline) > 0) pump(msLeft(deadline));
}

// With quietMs 100 and ms 1000, output that stops after 250 ms gives true at about 350 ms. If only
// 40 ms are left, the wait is cut to 40 and the result is false, as the full quiet time was not
// seen.
bool Session::drainUntilQuiet(int quietMs, int ms) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    const int left = msLeft(deadline);
    if (left == 0) return false;
    if (!pump(std::min(quietMs, left))) return msLeft(deadline) > 0;
  }
}

int Session::unreadInput() const {
  // Only the program's side of the terminal counts what it has not read: opened for a moment,
  // so the end of the program still hangs up the terminal.
  char name[64];
  if (ptsname_r(master_, name, sizeof name) != 0) return -1;
  // O_NOCTTY keeps the terminal from becoming the test's own controlling terminal.
  const int slave = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (slave < 0) return -1;
  int count = -1;
  if (ioctl(slave, FIONREAD, &count) != 0) count = -1;
  close(slave);
  return count;
}

// Takes a row counted from 1. A cell never written reads as a space, and a cell with combining
// characters adds all of them.
std::string Session::row(int r) const {
  std::string text;
  for (int c = 0; c < options_.columns; ++c) {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{r - 1, c}, &cell);
    if (cell.chars[0] == 0) {
      text += ' ';
    } else {
      for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i) {
        appendUtf8(text, cell.chars[i]);
      }
    }
  }
  // On a blank row the search gives npos, and npos + 1 is 0, so the whole text is erased.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

std::string Session::dump() const {
  std::string out;
  for (int r = 1; r <= options_.rows; ++r) out += row(r) + "\n";
  return out;
}

// libvterm counts from 0, the tests from 1.
int Session::cursorRow() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.row + 1;
}

int Session::cursorColumn() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.col + 1;
}

// Returns the first offending cell as "row,column" from 1, for example "1,5" for r = 0, c = 4, or
// "" if there is none. With plain_ in use, a cell that is black only because it was erased fails
// too, although the main emulator shows it as black.
std::string Session::firstCellNotGreyOnBlack() const {
  for (int r = 0; r < options_.rows; ++r) {
    for (int c = 0; c < options_.columns; ++c) {
      VTermScreenCell cell{};
      vterm_screen_get_cell(screen_, VTermPos{r, c}, &cell);
      const bool fg = VTERM_COLOR_IS_INDEXED(&cell.fg) && cell.fg.indexed.idx == 7;
      const bool bg = VTERM_COLOR_IS_INDEXED(&cell.bg) && cell.bg.indexed.idx == 0;
      const bool written =
          !plain_ || writtenBlack_[static_cast<std::size_t>(r * options_.columns + c)];
      if (!fg || !bg || !written) return std::to_string(r + 1) + "," + std::to_string(c + 1);
    }
  }
  return "";
}

std::string Session::firstCellNotInDefaultColours() const {
  for (int r = 0; r < options_.rows; ++r) {
    for (int c = 0; c < options_.columns; ++c) {
      VTermScreenCell cell{};
      vterm_screen_get_cell(screen_, VTermPos{r, c}, &cell);
      if (!VTERM_COLOR_IS_DEFAULT_FG(&cell.fg) || !VTERM_COLOR_IS_DEFAULT_BG(&cell.bg)) {
        return std::to_string(r + 1) + "," + std::to_string(c + 1);
      }
    }
  }
  return "";
}

// Changes the emulated screen only: output() and bytesReceived() stay as they are, and the program
// sees nothing but answers the bytes may provoke.
void Session::emulate(std::string_view bytes) {
  vterm_input_write(vt_, bytes.data(), bytes.size());
  if (plain_) vterm_input_write(plain_, bytes.data(), bytes.size());
}

void Session::resize(int rows, int columns) {
  // The options and the marks take the new size before plain_ does, because its callbacks index
  // the marks by options_.columns.
  options_.rows = rows;
  options_.columns = columns;
  vterm_set_size(vt_, rows, columns);
  if (plain_) {
    writtenBlack_.assign(static_cast<std::size_t>(rows * columns), 0);  // as if all erased
    vterm_set_size(plain_, rows, columns);
  }
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  ioctl(master_, TIOCSWINSZ, &size);  // the kernel sends SIGWINCH to the foreground job
}

termios Session::settings() const {
  termios t{};
  // On Linux the master side gives access to the settings of the program's side, so they can be
  // read without opening it.
  tcgetattr(master_, &t);
  return t;
}

void Session::setSettings(const termios& settings) {
  tcsetattr(master_, TCSANOW, &settings);
}

// Returns the raw wait status of the next change, which may be a stop or a continue as well as the
// end; nullopt means the time ran out or the parent has closed the pipe.
std::optional<int> Session::nextStatus(int ms) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    pollfd p[2] = {{status_, POLLIN, 0}, {master_, POLLIN, 0}};
    const int left = msLeft(deadline);
    if (poll(p, master_ >= 0 ? 2 : 1, left) <= 0) return std::nullopt;
    if (p[0].revents != 0) {
      int status = 0;
      if (read(status_, &status, sizeof status) != sizeof status) return std::nullopt;
      if (WIFEXITED(status) || WIFSIGNALED(status)) {
        ended_ = true;
        // The last output is taken in before the end is returned, so the caller can examine the
        // final screen at once. kWaitMs is added so that a deadline nearly used up does not cut
        // this short.
        readToTheEnd(msLeft(deadline) + kWaitMs);
      }
      return status;
    }
    // Keep reading the output meanwhile, so the program never blocks on a full terminal;
    // once the terminal has no writer left, only the status pipe can wake us.
    if (!pump(0)) {
      pollfd q{status_, POLLIN, 0};
      if (poll(&q, 1, msLeft(deadline)) <= 0) return std::nullopt;
    }
  }
}

// What the program wrote last may still be on its way through the terminal when its parent
// reports the end: read until the terminal has no writer left (the parent ends right after
// its report), rather than for some fixed time.
void Session::readToTheEnd(int ms) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
  while (master_ >= 0 && msLeft(deadline) > 0) {
    pollfd p{master_, POLLIN, 0};
    if (poll(&p, 1, msLeft(deadline)) <= 0) continue;
    // A hang-up still reads what is left first; then EIO: no writer is left.
    if (!pump(0)) return;
  }
}

bool Session::setForeground(bool program) {
  // The signal is handled at some later moment, so the change is confirmed by polling the
  // terminal's foreground group.
  kill(parent_, program ? SIGUSR2 : SIGUSR1);
  // The parent leads its own session, so its group is its pid; the program's group is its pid.
  const pid_t want = program ? pid_ : parent_;
  return waitUntil([&] { return tcgetpgrp(master_) == want; });
}

// Hangs up the terminal, which the parent passes on to the program as SIGHUP. The -1 makes pump(),
// nextStatus() and the destructor leave the descriptor alone.
void Session::closeTerminal() {
  close(master_);
  master_ = -1;
}

// Objects that do not exist just make the unlink calls fail, which is ignored, so this can run
// both before a start and after a kill.
void removeFaketimeObjects(pid_t pid) {
  char name[64];
  std::snprintf(name, sizeof name, "/faketime_sem_%ld", static_cast<long>(pid));
  sem_unlink(name);
  std::snprintf(name, sizeof name, "/faketime_shm_%ld", static_cast<long>(pid));
  shm_unlink(name);
}

}  // namespace pty_test
