#include "console/windows/line_console_io.h"

#include <atomic>

#include "console/values/run_failure.h"
#include "console/windows/console_text_sink.h"
#include "console/windows/handle_io.h"
#include "console/windows/key_records.h"

namespace console {

namespace {

std::atomic<bool> g_interrupt{false};
HANDLE g_wake = nullptr;  // set before the handler is installed, closed after it is removed
static_assert(std::atomic<bool>::is_always_lock_free);

// On the system's own thread: Ctrl-C and Ctrl-Break. The other events (the window closed,
// log-off, shut-down) go on to the system's handler: nothing was changed that needs giving
// back.
BOOL WINAPI onInterrupt(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  g_interrupt = true;
  SetEvent(g_wake);
  return TRUE;
}

constexpr char kEnter = 13;
constexpr char kCtrlC = 3;
constexpr char kCtrlZ = 26;
// What is kept of a line whose end has not come; a longer one goes on in pieces of this size.
constexpr std::size_t kUnfinishedKept = std::size_t{64} * 1024;
// How long an aborted read waits for the handler, which the system runs on another thread and
// may start only after the read has returned.
constexpr DWORD kHandlerWaitMs = 500;

}  // namespace

LineConsoleIo::LineConsoleIo(HANDLE in, HANDLE out, bool outputIsConsole)
    : in_(in),
      outputConsole_(outputIsConsole),
      sink_(outputIsConsole ? std::unique_ptr<ByteSink>(std::make_unique<ConsoleTextSink>(out))
                            : std::make_unique<HandleSink>(out)),
      out_(*sink_) {
  g_interrupt = false;
  g_wake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  handlerInstalled_ = g_wake != nullptr && SetConsoleCtrlHandler(onInterrupt, TRUE) != 0;
}

LineConsoleIo::~LineConsoleIo() {
  try {
    out_.flush();
  } catch (const ProgramEnd&) {
  }
  if (handlerInstalled_) SetConsoleCtrlHandler(onInterrupt, FALSE);
  if (g_wake != nullptr) CloseHandle(g_wake);
  g_wake = nullptr;
}

bool LineConsoleIo::fillLine() {
  line_.clear();
  next_ = 0;
  int emptyReads = 0;
  for (;;) {
    if (g_interrupt.exchange(false)) {
      pending_.clear();  // the console dropped its half-typed line as well
      line_.push_back(kCtrlC);
      return true;
    }
    if (const std::size_t end = pending_.find('\n'); end != std::string::npos) {
      std::size_t length = end;
      if (length > 0 && pending_[length - 1] == '\r') --length;
      // Ctrl-Z at the start of a line ends the input, as the console's own programs take it.
      if (length > 0 && pending_[0] == kCtrlZ) {
        ended_ = true;
        pending_.clear();
        return false;
      }
      line_.assign(pending_, 0, length);
      line_.push_back(kEnter);
      pending_.erase(0, end + 1);
      return true;
    }
    if (pending_.size() >= kUnfinishedKept) {
      line_ = std::move(pending_);  // a piece of a long line, without its Enter
      pending_.clear();
      return true;
    }
    if (ended_) return false;
    out_.flush();
    wchar_t units[4096];
    DWORD got = 0;
    if (!ReadConsoleW(in_, units, static_cast<DWORD>(std::size(units)), &got, nullptr)) {
      ended_ = true;
      continue;
    }
    if (got == 0) {
      // Ctrl-C or Ctrl-Break aborts the read; its handler follows on its own thread.
      if (g_wake != nullptr) WaitForSingleObject(g_wake, kHandlerWaitMs);
      if (!g_interrupt.load() && ++emptyReads >= 3) ended_ = true;
      continue;
    }
    emptyReads = 0;
    for (DWORD i = 0; i < got; ++i) {
      text_.take(KeyRecord{true, 1, 0, static_cast<char16_t>(units[i])}, pending_);
    }
  }
}

std::optional<Key> LineConsoleIo::readKey(const Screen&) {
  if (next_ >= line_.size() && !fillLine()) {
    out_.flush();
    return std::nullopt;
  }
  return Key::character(static_cast<std::uint8_t>(line_[next_++]));
}

void LineConsoleIo::discardTypeAhead() {
  FlushConsoleInputBuffer(in_);
  pending_.clear();
  line_.clear();
  next_ = 0;
}

void LineConsoleIo::pause(const Screen&, int milliseconds) {
  out_.flush();
  Sleep(static_cast<DWORD>(milliseconds));
}

}  // namespace console
