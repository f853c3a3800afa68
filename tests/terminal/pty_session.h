#pragma once
// Runs the built program in a pseudo-terminal and feeds everything it writes into libvterm,
// so tests can look at the emulated screen cell by cell. A small job-control parent sits
// between the test and the program, as a shell would: the program runs in its own process
// group in the foreground, so stopping it with SIGTSTP really stops it.

#include <sys/types.h>
#include <termios.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/pty_child.h"

struct VTerm;
struct VTermScreen;

namespace pty_test {

struct SessionOptions {
  int rows = 25;
  int columns = 80;
  bool answerCursorQuery = true;
  // Off: the emulator's answer to the cursor-style query (a DCS string) is not sent back, as
  // from a terminal that parses the query and has no answer.
  bool answerCursorStyleQuery = true;
  std::optional<std::string> term = "xterm-256color";  // none: TERM unset
  std::string lang = "C.UTF-8";
  std::vector<int> ignoredSignals;     // ignored in the program from its start
  std::vector<int> blockedSignals;     // blocked in the program from its start
  std::string inputFile;               // standard input from this file instead of the terminal
  std::string outputFile;              // standard output to this file instead of the terminal
  std::string errorFile;               // standard error to this file instead of the terminal
  std::vector<int> closedDescriptors;  // closed when the program starts (after the above)
  // Off: the emulated terminal erases in its default colours, as GNU screen does (libvterm
  // itself erases in the current background).
  bool backgroundColourErase = true;
  // A date and time ("2026-12-23 12:00:00", in UTC) at which the program's clock stands still:
  // the program is then started by the faketime command, and pid() is that command's.
  std::string frozenClock;
  std::string colorFgBg;  // COLORFGBG as rxvt-unicode sets it; empty: unset
  // Sent back when the program asks for the cursor colour (OSC 12;?) or the default foreground
  // (OSC 10;?); empty: no answer, as rxvt-unicode gives none to the first.
  std::string cursorColourAnswer;
  // Written to the terminal before the program starts, under its cooked settings (typed ahead).
  std::string typedAhead;
  // O_NONBLOCK set on the program's standard descriptors, as a parent may leave them; on the
  // terminal the three share it.
  bool nonBlocking = false;
  // Set in the program's environment last (MLTERM, TMUX, STY and the like are unset before).
  std::vector<std::pair<std::string, std::string>> environment;
  // A command the program is run under, such as strace -D, which keeps the program's pid and
  // parent (not with a frozen clock).
  std::vector<std::string> wrapper;
};

struct CursorProperties {
  bool visible = true;
  int shape = 1;  // VTERM_PROP_CURSORSHAPE_*
  bool blink = true;
};

class Session {
 public:
  explicit Session(SessionOptions options = {});
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Deadlines are generous: a loaded machine may take seconds for what usually takes
  // milliseconds, and only a failing test waits them out.
  static constexpr int kWaitMs = 20000;

  void send(std::string_view bytes);
  // Reads the program's output into the emulator until `done` holds; false after `ms`.
  bool waitUntil(const std::function<bool()>& done, int ms = kWaitMs);
  bool waitForRow(int row, std::string_view text, int ms = kWaitMs);
  // Reads whatever comes within `ms`.
  void drain(int ms);
  // Reads until nothing has come for `quietMs`; false when output still flows after `ms`.
  bool drainUntilQuiet(int quietMs, int ms = kWaitMs);
  // Bytes sent to the terminal that the program has not read yet (-1: not known).
  int unreadInput() const;

  // The emulated screen: rows 1..n, trailing blanks dropped.
  std::string row(int row) const;
  std::string dump() const;
  int cursorRow() const;
  int cursorColumn() const;
  const CursorProperties& cursor() const { return cursor_; }
  // Whether every cell shows light grey on black (the first that does not, as "row,column").
  std::string firstCellNotGreyOnBlack() const;
  // Whether every cell shows the terminal's own default colours (the first that does not).
  std::string firstCellNotInDefaultColours() const;
  // Feeds bytes into the emulator as if something else had written them to the terminal.
  void emulate(std::string_view bytes);
  void resize(int rows, int columns);

  termios settings() const;
  // Changes the terminal's settings from outside, as a shell does when it takes it back.
  void setSettings(const termios& settings);
  const termios& initialSettings() const { return initial_; }
  pid_t pid() const { return pid_; }
  // The program's next change of state (wait status), as its parent saw it. When that is its
  // end, everything it wrote to the terminal has been read as well.
  std::optional<int> nextStatus(int ms = kWaitMs);
  void closeTerminal();
  // Which process group the terminal reads for: the program's (as after `fg`) or the
  // job-control parent's (a shell that has taken its terminal back). False when it did not
  // happen in time.
  bool setForeground(bool program);
  std::size_t bytesReceived() const { return received_; }
  // Every byte the program has written to the terminal.
  const std::string& output() const { return output_; }

 private:
  bool pump(int ms);
  void readToTheEnd(int ms);

  SessionOptions options_;
  int master_ = -1;
  int status_ = -1;
  pid_t parent_ = -1;
  pid_t pid_ = -1;
  bool ended_ = false;
  termios initial_{};
  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  CursorProperties cursor_;
  std::size_t received_ = 0;
  std::string output_;
  // Without background-colour erase: a second emulator, state layer only, that tracks which
  // cells were last written on black rather than erased.
  VTerm* plain_ = nullptr;
  std::vector<char> writtenBlack_;

  friend struct PlainTerminal;
};

// The faketime command names its semaphore and shared memory after its own pid and will not
// start when they exist. One killed by a signal leaves them behind, and a later one that is
// given the same pid fails at once. Called just before exec'ing faketime (the caller's pid,
// which is then faketime's: objects of that name can only be stale) and for a faketime that
// has ended but is not yet reaped (its pid cannot have been reused).
void removeFaketimeObjects(pid_t pid);

}  // namespace pty_test
