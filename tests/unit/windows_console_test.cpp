// The console under TerminalIo, on a console of the test's own (AllocConsole) whose input is
// written with key records: what a wait and a read make of them, resizes and records that type
// nothing included, Ctrl-Break; and the line mode's cooked lines. Skipped where there is no
// console or it refuses the virtual-terminal modes.

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "console/screen/screen.h"
#include "console/windows/console_terminal.h"
#include "console/windows/line_console_io.h"

namespace console {
namespace {

INPUT_RECORD key(bool down, wchar_t unit, WORD repeat = 1, WORD virtualKey = 0) {
  INPUT_RECORD record{};
  record.EventType = KEY_EVENT;
  record.Event.KeyEvent.bKeyDown = down ? TRUE : FALSE;
  record.Event.KeyEvent.wRepeatCount = repeat;
  record.Event.KeyEvent.wVirtualKeyCode = virtualKey;
  record.Event.KeyEvent.uChar.UnicodeChar = unit;
  return record;
}

INPUT_RECORD resize() {
  INPUT_RECORD record{};
  record.EventType = WINDOW_BUFFER_SIZE_EVENT;
  record.Event.WindowBufferSizeEvent.dwSize = COORD{100, 30};
  return record;
}

INPUT_RECORD focus() {
  INPUT_RECORD record{};
  record.EventType = FOCUS_EVENT;
  record.Event.FocusEvent.bSetFocus = TRUE;
  return record;
}

class WindowsConsole : public testing::Test {
 protected:
  void SetUp() override {
    if (GetConsoleWindow() == nullptr) AllocConsole();
    in_ = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                      nullptr, OPEN_EXISTING, 0, nullptr);
    out_ = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                       nullptr, OPEN_EXISTING, 0, nullptr);
    if (in_ == INVALID_HANDLE_VALUE || out_ == INVALID_HANDLE_VALUE) GTEST_SKIP() << "no console";
    if (!ConsoleTerminal::takesVirtualTerminal(in_, out_)) {
      GTEST_SKIP() << "the console refuses the virtual-terminal modes";
    }
    GetConsoleMode(in_, &inMode_);
    GetConsoleMode(out_, &outMode_);
    FlushConsoleInputBuffer(in_);
  }
  void TearDown() override {
    if (in_ != INVALID_HANDLE_VALUE) CloseHandle(in_);
    if (out_ != INVALID_HANDLE_VALUE) CloseHandle(out_);
  }
  void type(const std::vector<INPUT_RECORD>& records) {
    DWORD written = 0;
    ASSERT_TRUE(
        WriteConsoleInputW(in_, records.data(), static_cast<DWORD>(records.size()), &written));
    ASSERT_EQ(written, records.size());
  }

  HANDLE in_ = INVALID_HANDLE_VALUE;
  HANDLE out_ = INVALID_HANDLE_VALUE;
  DWORD inMode_ = 0;
  DWORD outMode_ = 0;
};

TEST_F(WindowsConsole, KeyRecordsReadAsTheDecodersBytes) {
  ConsoleTerminal terminal(in_, out_, false);
  type({key(true, L'a'), key(false, L'a'), key(true, L'x', 2), key(true, 0xd83d), key(true, 0xde00),
        key(true, 0, 1, VK_SHIFT), key(true, L'\r')});
  EXPECT_EQ(terminal.wait(1000), TerminalDevice::Wake::Input);
  std::string bytes;
  EXPECT_TRUE(terminal.read(bytes));
  EXPECT_EQ(bytes, "axx\xf0\x9f\x98\x80\r");
  std::string more;
  EXPECT_FALSE(terminal.read(more)) << "all was taken";
}

TEST_F(WindowsConsole, RecordsThatTypeNothingAreWaitedPast) {
  ConsoleTerminal terminal(in_, out_, false);
  type({focus(), key(false, L'q')});
  EXPECT_EQ(terminal.wait(300), TerminalDevice::Wake::Timeout);
  type({focus(), key(true, L'7')});
  EXPECT_EQ(terminal.wait(1000), TerminalDevice::Wake::Input);
  std::string bytes;
  EXPECT_TRUE(terminal.read(bytes));
  EXPECT_EQ(bytes, "7");
}

TEST_F(WindowsConsole, AResizeWakesTheWaitAndIsTakenOnce) {
  ConsoleTerminal terminal(in_, out_, false);
  EXPECT_FALSE(terminal.takeResized());
  type({resize()});
  EXPECT_EQ(terminal.wait(1000), TerminalDevice::Wake::Signal);
  EXPECT_TRUE(terminal.takeResized());
  EXPECT_FALSE(terminal.takeResized());
}

TEST_F(WindowsConsole, DiscardDropsTheKeysTypedAhead) {
  ConsoleTerminal terminal(in_, out_, false);
  type({key(true, L'1'), key(true, L'2')});
  terminal.discardInput();
  std::string bytes;
  EXPECT_FALSE(terminal.read(bytes));
  EXPECT_EQ(terminal.wait(100), TerminalDevice::Wake::Timeout);
}

TEST_F(WindowsConsole, TheModesAndCodePagesAreGivenBack) {
  const UINT inCodePage = GetConsoleCP();
  const UINT outCodePage = GetConsoleOutputCP();
  {
    ConsoleTerminal terminal(in_, out_, false);
    DWORD mode = 0;
    ASSERT_TRUE(GetConsoleMode(in_, &mode));
    EXPECT_NE(mode & ENABLE_VIRTUAL_TERMINAL_INPUT, 0u);
    EXPECT_EQ(mode & (ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_PROCESSED_INPUT), 0u);
    ASSERT_TRUE(GetConsoleMode(out_, &mode));
    EXPECT_NE(mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING, 0u);
    EXPECT_EQ(GetConsoleOutputCP(), static_cast<UINT>(CP_UTF8));
    terminal.giveBack("");
  }
  DWORD mode = 0;
  ASSERT_TRUE(GetConsoleMode(in_, &mode));
  EXPECT_EQ(mode, inMode_);
  ASSERT_TRUE(GetConsoleMode(out_, &mode));
  EXPECT_EQ(mode, outMode_);
  EXPECT_EQ(GetConsoleCP(), inCodePage);
  EXPECT_EQ(GetConsoleOutputCP(), outCodePage);
}

TEST_F(WindowsConsole, CtrlBreakIsCtrlCBeforeTheKeysTypedAfterIt) {
  ConsoleTerminal terminal(in_, out_, false);
  // Wine's console raises no control events; a real one does.
  if (!GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, 0)) GTEST_SKIP() << "no control events here";
  EXPECT_EQ(terminal.wait(2000), TerminalDevice::Wake::Input);
  type({key(true, L'5')});
  std::string bytes;
  EXPECT_TRUE(terminal.read(bytes));
  EXPECT_EQ(bytes,
            "\x03"
            "5");
}

std::string keysOf(LineConsoleIo& io, std::size_t count) {
  const Screen screen;
  std::string keys;
  for (std::size_t i = 0; i < count; ++i) {
    const std::optional<Key> key = io.readKey(screen);
    if (!key) break;
    keys.push_back(static_cast<char>(key->code));
  }
  return keys;
}

TEST_F(WindowsConsole, TheLineModeTakesCookedLines) {
  DWORD cooked = inMode_ | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_PROCESSED_INPUT;
  ASSERT_TRUE(SetConsoleMode(in_, cooked));
  {
    LineConsoleIo io(in_, out_, true);
    type({key(true, L'4'), key(true, L'2'), key(true, L'\r', 1, VK_RETURN)});
    EXPECT_EQ(keysOf(io, 3), "42\r");
    type({key(true, 0x00e9), key(true, L'\r', 1, VK_RETURN)});
    EXPECT_EQ(keysOf(io, 3), "\xc3\xa9\r") << "UTF-16 as UTF-8";
    // Ctrl-Z at the start of a line is the end of the input.
    type({key(true, 0x1a), key(true, L'\r', 1, VK_RETURN)});
    EXPECT_EQ(keysOf(io, 1), "");
  }
  SetConsoleMode(in_, inMode_);
}

}  // namespace
}  // namespace console
