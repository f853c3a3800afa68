#pragma once
// Input from a file descriptor, read in large pieces and taken a byte at a time.

#include <array>
#include <cstddef>
#include <string_view>

namespace console {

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
  // The bytes read and not yet taken; skip takes the first `count` of them.
  std::string_view unread() const { return {data_.data() + pos_, end_ - pos_}; }
  void skip(std::size_t count) { pos_ += count; }
  void discard() { pos_ = end_ = 0; }

 private:
  int fd_;
  bool ended_ = false;
  std::size_t pos_ = 0, end_ = 0;
  std::array<char, 1 << 16> data_;  // not zeroed: that alone cost a quarter of start-up
};

}  // namespace console
