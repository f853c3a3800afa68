#pragma once
// Output to a file descriptor, collected and written in one piece when flushed.

#include <array>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace console {

// Buffered output to a file descriptor. A failed write (a full disk, a closed descriptor, a
// pipe whose reader has gone while SIGPIPE is ignored) ends the program; the system's error is
// kept for the report that follows. With SIGPIPE at its default, such a pipe ends the program
// by that signal instead, as it ends any filter. A descriptor the parent left non-blocking is
// waited on when full, not taken as failed.
class OutputBuffer {
 public:
  explicit OutputBuffer(int fd) : fd_(fd) {}
  // Collects into `into` instead: a session held in memory.
  explicit OutputBuffer(std::string& into) : into_(&into) {}
  // Called for every piece of text: a bounds check and a copy, the rest out of the way.
  void append(std::string_view bytes) {
    if (bytes.size() <= data_.size() - used_) [[likely]] {
      char* to = data_.data() + used_;
      used_ += bytes.size();
      std::memcpy(to, bytes.data(), bytes.size());
      return;
    }
    appendAfterFlush(bytes);
  }
  void flush();
  // errno of the write that failed; 0 while none has.
  int error() const { return error_; }

 private:
  // Kept out of line: inlined, it makes every append save and restore six registers.
  [[gnu::noinline]] void appendAfterFlush(std::string_view bytes);
  void writeAll(std::string_view bytes);

  int fd_ = -1;
  std::string* into_ = nullptr;
  std::size_t used_ = 0;
  int error_ = 0;
  std::array<char, 1 << 16> data_;  // not zeroed: only the used part is ever read
};

}  // namespace console
