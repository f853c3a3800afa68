// The standard handles as files and pipes: bytes go through exactly as written (no CR added
// before LF, Ctrl-Z not taken as the end), a pipe is asked before a read that would wait, a
// writer gone ends the input, and a reader gone fails the write with EPIPE.

#include <gtest/gtest.h>
#include <windows.h>

#include <cerrno>
#include <string>

#include "console/windows/console_terminal.h"
#include "console/windows/handle_io.h"

namespace console {
namespace {

struct Pipe {
  HANDLE read = nullptr;
  HANDLE write = nullptr;
  Pipe() { EXPECT_TRUE(CreatePipe(&read, &write, nullptr, 1 << 16)); }
  ~Pipe() {
    closeRead();
    closeWrite();
  }
  void closeRead() {
    if (read != nullptr) CloseHandle(read);
    read = nullptr;
  }
  void closeWrite() {
    if (write != nullptr) CloseHandle(write);
    write = nullptr;
  }
};

// A handle read through the input buffer, as the streams' console I/O reads it.
struct HandleInput {
  explicit HandleInput(HANDLE handle) : source(handle), buffer(source) {}
  HandleSource source;
  InputBuffer buffer;
  bool fill() { return buffer.fill(); }
  bool fillNow() { return buffer.fillNow(); }
  bool available() const { return buffer.available(); }
  unsigned char take() { return buffer.take(); }
  std::string_view unread() const { return buffer.unread(); }
  void skip(std::size_t count) { buffer.skip(count); }
  void discard() { buffer.discard(); }
};

std::string readAll(HandleInput& input) {
  std::string bytes;
  while (input.fill()) {
    while (input.available()) bytes.push_back(static_cast<char>(input.take()));
  }
  return bytes;
}

TEST(WindowsStreams, BytesGoThroughAPipeAsTheyAre) {
  const std::string bytes = std::string("line\r\nend\n\x1a after Ctrl-Z\r\r\n") + '\0' + "\xff";
  Pipe pipe;
  HandleSink sink(pipe.write);
  ASSERT_EQ(sink.write(bytes), 0);
  pipe.closeWrite();
  HandleInput input(pipe.read);
  EXPECT_EQ(readAll(input), bytes);
  EXPECT_FALSE(input.fill()) << "the end stays the end";
}

TEST(WindowsStreams, AnEmptyPipeIsNotWaitedOnByFillNow) {
  Pipe pipe;
  HandleInput input(pipe.read);
  EXPECT_FALSE(input.fillNow());
  ASSERT_EQ(HandleSink(pipe.write).write("7\r"), 0);
  ASSERT_TRUE(input.fillNow());
  EXPECT_EQ(input.unread(), "7\r");
  input.skip(2);
  EXPECT_FALSE(input.fillNow());
  pipe.closeWrite();
  EXPECT_FALSE(input.fillNow());  // the writer gone: the end, not a wait
  EXPECT_FALSE(input.fill());
}

TEST(WindowsStreams, AReaderGoneFailsTheWrite) {
  Pipe pipe;
  pipe.closeRead();
  EXPECT_EQ(HandleSink(pipe.write).write("x"), EPIPE);
}

TEST(WindowsStreams, AFileIsReadWhole) {
  char folder[MAX_PATH];
  char name[MAX_PATH];
  ASSERT_NE(GetTempPathA(MAX_PATH, folder), 0u);
  ASSERT_NE(GetTempFileNameA(folder, "rt", 0, name), 0u);
  const HANDLE file = CreateFileA(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  const std::string bytes(100000, '\n');  // more than one read's buffer
  ASSERT_EQ(HandleSink(file).write(bytes), 0);
  SetFilePointer(file, 0, nullptr, FILE_BEGIN);
  HandleInput input(file);
  EXPECT_TRUE(input.fillNow()) << "a file is always ready";
  input.discard();
  SetFilePointer(file, 0, nullptr, FILE_BEGIN);
  EXPECT_EQ(readAll(input), bytes);
  CloseHandle(file);
}

TEST(WindowsStreams, APipeIsNoConsoleForTheVirtualTerminal) {
  Pipe pipe;
  EXPECT_FALSE(ConsoleTerminal::takesVirtualTerminal(pipe.read, pipe.write));
}

}  // namespace
}  // namespace console
