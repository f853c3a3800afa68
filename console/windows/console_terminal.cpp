#include "console/windows/console_terminal.h"

#include <array>
#include <atomic>
#include <string>

#include "console/io/setup_stack.h"
#include "console/terminal/leave_state.h"

namespace console {

namespace {

constexpr DWORD kOutputModes = ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING;
// Keys as a raw Unix terminal gives them: no line editing or echo, and Ctrl-C a key (3), not
// a signal; resizes as records of their own.
constexpr DWORD kInputModesOff = ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_PROCESSED_INPUT;
constexpr DWORD kInputModesOn = ENABLE_VIRTUAL_TERMINAL_INPUT | ENABLE_WINDOW_INPUT;

DWORD rawInputMode(DWORD mode) {
  return (mode & ~kInputModesOff) | kInputModesOn;
}

// Everything the control handler and the crash filter touch: plain data written before they
// are installed, and lock-free atomics for what changes under them.
struct Shared {
  SetupStack setup;
  HANDLE in = nullptr;
  HANDLE out = nullptr;
  DWORD inMode = 0;
  DWORD outMode = 0;
  UINT inCodePage = 0;
  UINT outCodePage = 0;
  HANDLE wake = nullptr;
  std::atomic<bool> resized{false};
  std::atomic<bool> interrupted{false};
  LPTOP_LEVEL_EXCEPTION_FILTER previousFilter = nullptr;
  // The handler runs beside the program, not between two of its instructions as a signal
  // handler does: the leave state is read and replaced under this lock.
  SRWLOCK leaveLock = SRWLOCK_INIT;
  LeaveStore leave;
  char leaveBytes[LeaveState::kCapacity] = {};
};

Shared g_shared;

static_assert(std::atomic<bool>::is_always_lock_free);

void writeAll(HANDLE handle, const char* bytes, std::size_t length) {
  while (length > 0) {
    DWORD written = 0;
    if (!WriteFile(handle, bytes, static_cast<DWORD>(length), &written, nullptr) || written == 0) {
      return;  // the console is gone
    }
    bytes += written;
    length -= written;
  }
}

// The undos of the set-up's steps; those above the handlers are safe from the handler's thread
// and harmless twice.

void closeWake(void*) {
  if (g_shared.wake != nullptr) CloseHandle(g_shared.wake);
  g_shared.wake = nullptr;
}

BOOL WINAPI onControl(DWORD event);
LONG WINAPI onCrash(EXCEPTION_POINTERS* exception);

void removeHandlers(void*) {
  SetConsoleCtrlHandler(onControl, FALSE);
  SetUnhandledExceptionFilter(g_shared.previousFilter);
}

void restoreCodePages(void*) {
  if (g_shared.outCodePage != 0) SetConsoleOutputCP(g_shared.outCodePage);
  if (g_shared.inCodePage != 0) SetConsoleCP(g_shared.inCodePage);
}

void restoreModes(void*) {
  SetConsoleMode(g_shared.out, g_shared.outMode);
  SetConsoleMode(g_shared.in, g_shared.inMode);
}

void writeLeaveBytes(void*) {
  AcquireSRWLockExclusive(&g_shared.leaveLock);
  const std::size_t length = formatLeave(g_shared.leave.current(), true, g_shared.leaveBytes);
  writeAll(g_shared.out, g_shared.leaveBytes, length);
  ReleaseSRWLockExclusive(&g_shared.leaveLock);
}

void createWake() {
  // Auto-reset: a wait that sees it has taken it.
  g_shared.wake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
}

void installHandlers() {
  SetConsoleCtrlHandler(onControl, TRUE);
  g_shared.previousFilter = SetUnhandledExceptionFilter(onCrash);
}

// What the program writes is UTF-8, and the keys are read as UTF-16 whatever the input code
// page; it is set alike so that the console's own conversions agree.
void setCodePages() {
  g_shared.outCodePage = GetConsoleOutputCP();
  g_shared.inCodePage = GetConsoleCP();
  SetConsoleOutputCP(CP_UTF8);
  SetConsoleCP(CP_UTF8);
}

void setModes() {
  if (!SetConsoleMode(g_shared.out,
                      g_shared.outMode | kOutputModes | DISABLE_NEWLINE_AUTO_RETURN)) {
    SetConsoleMode(g_shared.out, g_shared.outMode | kOutputModes);
  }
  SetConsoleMode(g_shared.in, rawInputMode(g_shared.inMode));
}

constexpr SetupStep kSetupSteps[] = {
    {createWake, closeWake},          {installHandlers, removeHandlers},
    {setCodePages, restoreCodePages}, {setModes, restoreModes},  // the modes owed
    {[] {}, writeLeaveBytes},  // the console taken: the leave bytes owed as well
};
constexpr std::size_t kHandlersInstalled = depthOf(kSetupSteps, removeHandlers);
constexpr std::size_t kModes = depthOf(kSetupSteps, restoreModes);
constexpr std::size_t kConsoleTaken = depthOf(kSetupSteps, writeLeaveBytes);
static_assert(kHandlersInstalled < kModes && kModes + 1 == kConsoleTaken &&
              kConsoleTaken == std::size(kSetupSteps));

void giveBackNow() {
  g_shared.setup.unwindFromSignal(kHandlersInstalled);
}

// On the system's own thread. Ctrl-Break (and a Ctrl-C another program sends) is the program's
// interrupt key; the window closed, log-off and shut-down give the console back and leave the
// end to the next handler, the system's, which ends the process.
BOOL WINAPI onControl(DWORD event) {
  if (event == CTRL_BREAK_EVENT || event == CTRL_C_EVENT) {
    g_shared.interrupted = true;
    if (g_shared.wake != nullptr) SetEvent(g_shared.wake);
    return TRUE;
  }
  giveBackNow();
  return FALSE;
}

// A crash: the console given back, then the crash goes on to whoever reports it.
LONG WINAPI onCrash(EXCEPTION_POINTERS* exception) {
  giveBackNow();
  return g_shared.previousFilter != nullptr ? g_shared.previousFilter(exception)
                                            : EXCEPTION_CONTINUE_SEARCH;
}

KeyRecord keyRecordOf(const KEY_EVENT_RECORD& key) {
  return KeyRecord{key.bKeyDown != FALSE, key.wRepeatCount, key.wVirtualKeyCode,
                   static_cast<char16_t>(key.uChar.UnicodeChar)};
}

bool types(const INPUT_RECORD& record) {
  if (record.EventType != KEY_EVENT) return false;
  const KeyRecord key = keyRecordOf(record.Event.KeyEvent);
  return key.unit != 0 && (key.keyDown || key.virtualKey == kAltVirtualKey);
}

constexpr DWORD kRecordsAtOnce = 512;

}  // namespace

bool ConsoleTerminal::takesVirtualTerminal(HANDLE in, HANDLE out) {
  DWORD inMode = 0, outMode = 0;
  if (!GetConsoleMode(in, &inMode) || !GetConsoleMode(out, &outMode)) return false;
  const bool output = SetConsoleMode(out, outMode | kOutputModes) != 0;
  const bool input = output && SetConsoleMode(in, rawInputMode(inMode)) != 0;
  SetConsoleMode(in, inMode);
  SetConsoleMode(out, outMode);
  return output && input;
}

ConsoleTerminal::ConsoleTerminal(HANDLE in, HANDLE out, bool ownsOut)
    : in_(in), out_(out), ownsOut_(ownsOut) {
  g_shared.in = in;
  g_shared.out = out;
  GetConsoleMode(in, &g_shared.inMode);
  GetConsoleMode(out, &g_shared.outMode);
  g_shared.resized = false;
  g_shared.interrupted = false;
  // Owed by the last step until the first drawing.
  setRestoreBytes("\x1b[?25h");
  takeSteps(g_shared.setup, kSetupSteps);
}

ConsoleTerminal::~ConsoleTerminal() {
  g_shared.setup.unwind(0);
  if (ownsOut_) CloseHandle(out_);
}

TerminalSize ConsoleTerminal::size() const {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(out_, &info)) return {0, 0};
  return TerminalSize{info.srWindow.Bottom - info.srWindow.Top + 1,
                      info.srWindow.Right - info.srWindow.Left + 1};
}

TerminalFacts ConsoleTerminal::facts() const {
  TerminalFacts facts;
  // The console's own name for the profiles, whatever TERM a shell there has set: the console
  // host, not the shell, reads what the program writes.
  facts.term = "windows-console";
  const UINT codePage = GetConsoleOutputCP();
  facts.codeset = codePage == CP_UTF8 ? "UTF-8" : "CP" + std::to_string(codePage);
  return facts;
}

std::optional<std::pair<int, int>> ConsoleTerminal::knownCursor() const {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(out_, &info)) return std::nullopt;
  const SMALL_RECT& window = info.srWindow;
  const COORD cursor = info.dwCursorPosition;
  if (cursor.Y < window.Top || cursor.Y > window.Bottom || cursor.X < window.Left ||
      cursor.X > window.Right) {
    return std::nullopt;
  }
  return std::pair{cursor.Y - window.Top + 1, cursor.X - window.Left + 1};
}

bool ConsoleTerminal::keyWaiting() {
  std::array<INPUT_RECORD, kRecordsAtOnce> records;
  for (;;) {
    DWORD seen = 0;
    if (!PeekConsoleInputW(in_, records.data(), kRecordsAtOnce, &seen)) {
      ended_ = true;
      return false;
    }
    if (seen == 0) return false;
    for (DWORD i = 0; i < seen; ++i) {
      if (types(records[i])) return true;
    }
    // None of them types anything: taken off, the resizes noted.
    DWORD taken = 0;
    if (!ReadConsoleInputW(in_, records.data(), seen, &taken)) {
      ended_ = true;
      return false;
    }
    for (DWORD i = 0; i < taken; ++i) {
      if (records[i].EventType == WINDOW_BUFFER_SIZE_EVENT) g_shared.resized = true;
    }
  }
}

ConsoleTerminal::Wake ConsoleTerminal::wait(int milliseconds) {
  const ULONGLONG start = GetTickCount64();
  for (;;) {
    if (g_shared.interrupted.load()) return Wake::Input;
    DWORD timeout = INFINITE;
    if (milliseconds >= 0) {
      const ULONGLONG passed = GetTickCount64() - start;
      if (passed >= static_cast<ULONGLONG>(milliseconds)) return Wake::Timeout;
      timeout = static_cast<DWORD>(static_cast<ULONGLONG>(milliseconds) - passed);
    }
    const HANDLE handles[2] = {in_, g_shared.wake};
    const DWORD woke =
        WaitForMultipleObjects(g_shared.wake != nullptr ? 2 : 1, handles, FALSE, timeout);
    if (woke == WAIT_TIMEOUT) return Wake::Timeout;
    if (woke == WAIT_OBJECT_0 + 1) return Wake::Signal;
    if (woke != WAIT_OBJECT_0) {
      ended_ = true;  // the input handle is gone
      return Wake::Input;
    }
    if (keyWaiting() || ended_) return Wake::Input;
    if (g_shared.resized.load()) return Wake::Signal;
    // Nothing typed: wait again for what is left of the time.
  }
}

void ConsoleTerminal::sleep(int milliseconds) {
  if (g_shared.wake == nullptr) {
    Sleep(static_cast<DWORD>(milliseconds));
    return;
  }
  WaitForSingleObject(g_shared.wake, static_cast<DWORD>(milliseconds));
}

bool ConsoleTerminal::read(std::string& into) {
  const std::size_t before = into.size();
  // Ctrl-Break breaks off as Ctrl-C does, before the keys typed after it.
  if (g_shared.interrupted.exchange(false)) into.push_back('\x03');
  std::array<INPUT_RECORD, kRecordsAtOnce> records;
  for (;;) {
    DWORD waiting = 0;
    if (!GetNumberOfConsoleInputEvents(in_, &waiting)) {
      ended_ = true;
      break;
    }
    if (waiting == 0) break;
    DWORD taken = 0;
    if (!ReadConsoleInputW(in_, records.data(), waiting < kRecordsAtOnce ? waiting : kRecordsAtOnce,
                           &taken)) {
      ended_ = true;
      break;
    }
    for (DWORD i = 0; i < taken; ++i) {
      const INPUT_RECORD& record = records[i];
      if (record.EventType == KEY_EVENT) {
        text_.take(keyRecordOf(record.Event.KeyEvent), into);
      } else if (record.EventType == WINDOW_BUFFER_SIZE_EVENT) {
        g_shared.resized = true;
      }
    }
  }
  return into.size() > before;
}

void ConsoleTerminal::discardInput() {
  FlushConsoleInputBuffer(in_);
  text_ = KeyRecordText{};
  g_shared.interrupted = false;
}

void ConsoleTerminal::write(std::string_view bytes) {
  writeAll(out_, bytes.data(), bytes.size());
}

bool ConsoleTerminal::takeResized() {
  return g_shared.resized.exchange(false);
}

void ConsoleTerminal::setRestoreBytes(std::string_view bytes) {
  LeaveState state{};
  setLeavePart(state.settings.head, state.settings.headLength, bytes);
  setLeaveState(state, kLeaveSettingsChanged);
}

void ConsoleTerminal::setLeaveState(const LeaveState& state, std::uint32_t changed) {
  AcquireSRWLockExclusive(&g_shared.leaveLock);
  g_shared.leave.update(state, changed);
  ReleaseSRWLockExclusive(&g_shared.leaveLock);
}

void ConsoleTerminal::giveBack(std::string_view finalBytes) {
  SetupStack& setup = g_shared.setup;
  if (setup.depth() != kConsoleTaken) return;
  write(finalBytes);
  // The final bytes end with the renderer's undo: from here the handler puts back the modes
  // only.
  if (!setup.drop(kConsoleTaken)) return;
  setup.undoOnly(kModes);
  setup.drop(kModes);
}

}  // namespace console
