#pragma once
// Console I/O when neither standard input nor standard output is a terminal: the input's
// bytes are the keys, output is plain bytes, buffered and flushed before every wait.

#include <array>
#include <cstddef>
#include <cstring>
#include <string_view>

#include "console/console_io.h"

namespace console {

// Buffered output to a file descriptor. A failed write (a closed pipe) ends the program.
class OutputBuffer {
 public:
  explicit OutputBuffer(int fd) : fd_(fd) {}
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
  bool empty() const { return used_ == 0; }

 private:
  // Kept out of line: inlined, it makes every append save and restore six registers.
  [[gnu::noinline]] void appendAfterFlush(std::string_view bytes);
  void writeAll(std::string_view bytes);

  int fd_;
  std::size_t used_ = 0;
  std::array<char, 1 << 16> data_;  // not zeroed: only the used part is ever read
};

// Buffered input from a file descriptor.
class InputBuffer {
 public:
  explicit InputBuffer(int fd) : fd_(fd) {}
  // Waits for bytes; false at the end of input.
  bool fill();
  // Takes what can be had without waiting.
  bool fillNow();
  bool available() const { return pos_ < end_; }
  unsigned char take() { return static_cast<unsigned char>(data_[pos_++]); }
  void discard() { pos_ = end_ = 0; }
  bool ended() const { return ended_; }

 private:
  int fd_;
  bool ended_ = false;
  std::size_t pos_ = 0, end_ = 0;
  std::array<char, 1 << 16> data_;  // not zeroed: that alone cost a quarter of start-up
};

class StreamIo final : public ConsoleIo {
 public:
  StreamIo(int inFd, int outFd) : in_(inFd), out_(outFd) {}
  ~StreamIo() override;

  bool outputIsTerminal() const override { return false; }
  bool inputIsTerminal() const override { return false; }
  std::optional<Key> readKey(const Screen& screen) override;
  bool keyWaiting() override;
  void discardTypeAhead() override { in_.discard(); }
  void writeStream(std::string_view bytes) override { out_.append(bytes); }
  void bell() override { out_.append("\a"); }
  void pause(const Screen&, int) override { out_.flush(); }
  void finish(const Screen&) override { out_.flush(); }

 private:
  InputBuffer in_;
  OutputBuffer out_;
};

}  // namespace console
