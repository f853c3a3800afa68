#pragma once
// Output collected and written in one piece when flushed, to a sink: a file descriptor on a
// POSIX system (console/posix/descriptor_sink.h), a string in memory.

#include <array>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace console {

// Where a buffer's bytes go when it is flushed.
class ByteSink {
 public:
  virtual ~ByteSink() = default;
  // Takes all of `bytes`: 0, or the system's error number when it could not.
  virtual int write(std::string_view bytes) = 0;
};

// Buffered output to a sink. A failed write (a full disk, a closed descriptor, a pipe whose
// reader has gone while SIGPIPE is ignored) ends the program; the system's error is kept for
// the report that follows.
class OutputBuffer {
 public:
  explicit OutputBuffer(ByteSink& sink) : sink_(&sink) {}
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

  ByteSink* sink_ = nullptr;
  std::string* into_ = nullptr;
  std::size_t used_ = 0;
  int error_ = 0;
  std::array<char, 1 << 16> data_;  // not zeroed: only the used part is ever read
};

}  // namespace console
