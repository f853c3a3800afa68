#pragma once
// Bytes to and from the standard handles when they are files, pipes or devices: written as
// they are (no text-mode translation of line ends, no Ctrl-Z as the end), read in large pieces.

#include <windows.h>

#include <array>
#include <cstddef>
#include <string_view>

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

// Buffered input from a handle, taken a byte at a time.
class HandleInput {
 public:
  explicit HandleInput(HANDLE handle);
  // Waits for bytes; false at the end of input.
  bool fill();
  // Takes what can be had without waiting: a pipe is asked how much it holds; a file or a
  // device is always ready, as poll() says of them.
  bool fillNow();
  bool available() const { return pos_ < end_; }
  unsigned char take() { return static_cast<unsigned char>(data_[pos_++]); }
  std::string_view unread() const { return {data_.data() + pos_, end_ - pos_}; }
  void skip(std::size_t count) { pos_ += count; }
  void discard() { pos_ = end_ = 0; }

 private:
  HANDLE handle_;
  bool pipe_;
  bool ended_ = false;
  std::size_t pos_ = 0, end_ = 0;
  std::array<char, 1 << 16> data_;
};

}  // namespace console
