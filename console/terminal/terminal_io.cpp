#include "console/terminal/terminal_io.h"

#include <algorithm>
#include <chrono>

namespace console {

namespace {

// After a lone ESC: long enough for the rest of a sequence that a slow link (ssh, a loaded
// machine) delivers late, as editors wait by default; short enough that Esc still feels prompt.
constexpr int kEscWaitMs = 100;
// In the middle of a sequence or a UTF-8 character the rest is surely coming; wait longer.
constexpr int kSequenceWaitMs = 200;
// A terminal that does not answer the cursor-position query within this is taken as mute. A
// second, because an answer that comes later is read as keys, and once the program has ended
// echoed onto the screen: a slow link or a loaded machine easily takes a few hundred ms.
constexpr int kCursorReportWaitMs = 1000;
// With the keys from a file or a pipe, which may never run dry (/dev/zero), the screen is
// drawn at least once every so many keys. A count, not a clock, so the bytes do not depend on
// timing.
constexpr int kKeysPerFrame = 4096;
// What the start-up wait takes of the keys that come before the cursor report: beyond it the
// rest stays in the terminal's queue, read as keys once the program runs, and the report,
// somewhere behind them, is not waited for.
constexpr std::size_t kStartKeysKept = std::size_t{64} * 1024;
constexpr std::uint8_t kCtrlC = 3;

using Clock = std::chrono::steady_clock;

TerminalFacts factsOf(const TerminalDevice& terminal, bool inputIsTerminal) {
  TerminalFacts facts = terminal.facts();
  facts.keysFromTerminal = inputIsTerminal;
  return facts;
}

Clock::time_point deadlineIn(int milliseconds) {
  return Clock::now() + std::chrono::milliseconds(milliseconds);
}

// What is left of the time until `deadline`, 0 once it has passed.
int millisecondsUntil(Clock::time_point deadline) {
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

}  // namespace

TerminalIo::TerminalIo(std::unique_ptr<TerminalDevice> terminal, std::unique_ptr<ByteSink> stream,
                       bool inputIsTerminal, bool outputIsTerminal)
    : inputTerminal_(inputIsTerminal),
      outputTerminal_(outputIsTerminal),
      device_(std::move(terminal)),
      terminal_(*device_),
      traits_(traitsFor(factsOf(terminal_, inputIsTerminal))),
      decoder_(terminal_.eraseCharacter(), traits_.utf8, traits_.c1Controls),
      renderer_(traits_),
      size_(terminal_.size()),
      streamSink_(std::move(stream)),
      stream_(*streamSink_) {
  // The screen's terminal can be asked where its cursor is when the answer can be read, that
  // is when the keys come from a terminal: the one the screen is drawn on.
  const auto known = terminal_.knownCursor();
  if (const auto reported = known ? known : inputIsTerminal ? askCursor() : std::nullopt) {
    if (auto colour = decoder_.takeCursorColourReport(); colour && !colour->empty()) {
      // exactly what the terminal had
      (traits_.foregroundCursor ? traits_.foregroundBack : traits_.cursorColourBack) =
          std::move(*colour);
    }
    if (auto style = decoder_.takeCursorStyleReport()) traits_.cursorStyleBack = std::move(*style);
    renderer_ = Renderer(traits_, reported->first, reported->second);
    start_ = {std::clamp(reported->first, 1, Screen::kRows),
              std::clamp(reported->second, 1, Screen::kColumns)};
  }
  terminal_.setLeaveState(renderer_.leaveState(), renderer_.takeLeaveChanges());
}

std::optional<std::pair<int, int>> TerminalIo::askCursor() {
  decoder_.expectCursorReport(true);
  // A terminal answers the colour and the style query before the position report.
  std::string query = traits_.cursorInForeground ? "\x1b]12;?\a"
                      : traits_.foregroundCursor ? "\x1b]10;?\a"
                                                 : "";
  if (traits_.cursorStyleQuery) query += "\x1bP$q q\x1b\\";
  query += "\x1b[6n";
  terminal_.write(query);
  const Clock::time_point deadline = deadlineIn(kCursorReportWaitMs);
  std::optional<std::pair<int, int>> report;
  std::size_t kept = 0;
  for (;;) {
    if (pull()) kept += bytes_.size();  // keys typed before the answer stay queued
    report = decoder_.takeCursorReport();
    if (report || terminal_.ended() || kept >= kStartKeysKept) break;
    const int left = millisecondsUntil(deadline);
    if (left == 0) break;
    terminal_.wait(left);
  }
  decoder_.expectCursorReport(false);
  return report;
}

bool TerminalIo::pull() {
  bytes_.clear();
  const bool got = terminal_.read(bytes_);
  if (!inputTerminal_) return takeStreamKeys(got);
  if (!got) return false;
  lastWasEsc_ = bytes_.back() == '\x1b';
  decoded_.clear();
  decoder_.feed(bytes_, decoded_);
  queueDecoded();
  return true;
}

// A stream's bytes are the keys as they are. Ctrl-C typed at the screen's terminal breaks off
// at once: the stream's keys not yet taken go, as a break drops those typed ahead.
bool TerminalIo::takeStreamKeys(bool got) {
  if (terminal_.takeInterrupt()) {
    keys_.clear();
    keys_.push_back(Key::character(kCtrlC));
    return true;
  }
  if (!got) return false;
  for (char c : bytes_) keys_.push_back(Key::character(static_cast<std::uint8_t>(c)));
  return true;
}

// One at a time: a range inserted into an empty deque goes in at its front, on a new node
// each time.
void TerminalIo::queueDecoded() {
  for (const Key& key : decoded_) keys_.push_back(key);
}

void TerminalIo::takeTimedOutKeys() {
  decoded_.clear();
  decoder_.timeout(decoded_);
  queueDecoded();
}

void TerminalIo::takeSignals() {
  if (terminal_.takeContinued()) {
    // The terminal was given back while stopped, and maybe used: start afresh.
    renderer_.invalidate();
    size_ = terminal_.size();
  }
  if (terminal_.takeResized()) size_ = terminal_.size();
}

void TerminalIo::bell() {
  if (outputTerminal_) {
    bell_ = true;  // one bell a drawing, however many keys rang
  } else {
    stream_.append("\a");
  }
}

void TerminalIo::appendBells() {
  if (bell_) out_ += '\a';
  bell_ = false;
}

void TerminalIo::show(const Screen& screen) {
  keysSinceShown_ = 0;
  stream_.flush();
  takeSignals();
  renderer_.render(screen, size_, out_);
  appendBells();
  // Once something is drawn, a signal's end draws it again in the terminal's colours and
  // leaves the cursor below it. What that end sends is in place before the drawing goes out.
  if (const std::uint32_t changed = renderer_.takeLeaveChanges()) {
    terminal_.setLeaveState(renderer_.leaveState(), changed);
  }
  terminal_.drawing(screen);
  if (!out_.empty()) terminal_.write(out_);
  out_.clear();
}

std::optional<Key> TerminalIo::readKey(const Screen& screen) {
  for (;;) {
    takeSignals();
    if (!keys_.empty()) {
      if (!inputTerminal_ && ++keysSinceShown_ >= kKeysPerFrame) show(screen);
      const Key key = keys_.front();
      keys_.pop_front();
      return key;
    }
    if (pull()) continue;
    if (terminal_.ended()) {
      takeTimedOutKeys();
      if (!keys_.empty()) continue;
      show(screen);
      return std::nullopt;
    }
    if (decoder_.pending()) {
      if (terminal_.wait(lastWasEsc_ ? kEscWaitMs : kSequenceWaitMs) ==
          TerminalDevice::Wake::Timeout) {
        takeTimedOutKeys();
      }
      continue;
    }
    // Everything of this step goes out in one write, then the program waits.
    show(screen);
    terminal_.wait(-1);
  }
}

bool TerminalIo::keyWaiting() {
  if (keys_.empty()) pull();
  return !keys_.empty();
}

void TerminalIo::discardTypeAhead() {
  keys_.clear();
  if (!inputTerminal_) return;  // a stream's later bytes are not typed ahead
  terminal_.discardInput();
  while (pull()) {
  }
  takeTimedOutKeys();
  keys_.clear();
}

void TerminalIo::pause(const Screen& screen, int milliseconds) {
  show(screen);
  const Clock::time_point deadline = deadlineIn(milliseconds);
  for (int left; (left = millisecondsUntil(deadline)) > 0;) {
    terminal_.sleep(left);
    show(screen);  // a resize or a continue during the pause
  }
}

void TerminalIo::finish(const Screen& screen) {
  stream_.flush();
  takeSignals();
  renderer_.finish(screen, size_, out_);
  appendBells();
  terminal_.drawing(screen);
  terminal_.giveBack(out_);
  out_.clear();
}

}  // namespace console
