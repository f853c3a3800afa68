#include "console/windows/open_console_io.h"

#include <windows.h>

#include "console/io/stream_io.h"
#include "console/terminal/terminal_io.h"
#include "console/windows/console_terminal.h"
#include "console/windows/handle_io.h"
#include "console/windows/line_console_io.h"

namespace console {

namespace {

// A console answers GetConsoleMode; a pipe, a file or NUL does not (_isatty is true of any
// character device, NUL included).
bool isConsole(HANDLE handle) {
  DWORD mode = 0;
  return GetConsoleMode(handle, &mode) != 0;
}

}  // namespace

std::unique_ptr<ConsoleIo> openConsoleIo() {
  const HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  const bool outputIsConsole = isConsole(out);
  // The keys from a file or a pipe (mintty and Git Bash give pipes, whatever the window
  // shows): the piped mode, byte for byte as on POSIX. Unlike there, a console output alone
  // gets no screen, which would need a pipe read with a timeout.
  if (!isConsole(in)) {
    return std::make_unique<StreamIo>(std::make_unique<HandleSource>(in),
                                      std::make_unique<HandleSink>(out));
  }
  // The screen goes to the console's own buffer when standard output is redirected.
  HANDLE screen = out;
  if (!outputIsConsole) {
    screen = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                         FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  }
  const bool screenOpened = screen != out && screen != INVALID_HANDLE_VALUE;
  if (screen == INVALID_HANDLE_VALUE || !ConsoleTerminal::takesVirtualTerminal(in, screen)) {
    if (screenOpened) CloseHandle(screen);
    return std::make_unique<LineConsoleIo>(in, out, outputIsConsole);
  }
  return std::make_unique<TerminalIo>(std::make_unique<ConsoleTerminal>(in, screen, screenOpened),
                                      std::make_unique<HandleSink>(out), true, outputIsConsole);
}

}  // namespace console
