#pragma once
// Bytes to and from the standard handles when they are files, pipes or devices: written as
// they are (no text-mode translation of line ends, no Ctrl-Z as the end), read in large pieces.

#include <windows.h>

#include <cstddef>
#include <string_view>

#include "console/io/input_buffer.h"
#include "console/io/output_buffer.h"

namespace console {

// The C library's error number for a failed call's GetLastError(), for the report on
// standard error.
int errorNumberOf(DWORD error);

// An output buffer's bytes written to a handle. A pipe whose reader has gone fails the write
// (there is no SIGPIPE): the program ends with the output error, as with SIGPIPE ignored.
class HandleSink final : public ByteSink {
 public:
  explicit HandleSink(HANDLE handle) : handle_(handle) {}
  int write(std::string_view bytes) override;

 private:
  HANDLE handle_;
};

// An input buffer's bytes read from a handle. A closed pipe's writer (ERROR_BROKEN_PIPE) and
// every other failure end the input, as a read of 0 bytes does.
class HandleSource final : public ByteSource {
 public:
  explicit HandleSource(HANDLE handle);
  std::size_t read(char* into, std::size_t size) override;
  // A pipe is asked how much it holds; a file or a device is always ready, as poll() says of
  // them.
  bool ready() override;

 private:
  HANDLE handle_;
  bool pipe_;
};

}  // namespace console
