#pragma once
// Input from a file, a pipe or a device, read in large pieces and taken a byte at a time. The
// reading itself is the system's (a descriptor on POSIX, a handle on Windows).

#include <array>
#include <cstddef>
#include <string_view>

namespace console {

// Where an input buffer's bytes come from.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Reads what there is, up to `size` bytes, waiting for the first: the count; 0 at the end
  // of input or on a failure, which ends it too.
  virtual std::size_t read(char* into, std::size_t size) = 0;
  // Whether a read would not wait (bytes, or the end, are there).
  virtual bool ready() = 0;
};

class InputBuffer {
 public:
  explicit InputBuffer(ByteSource& source) : source_(&source) {}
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
  ByteSource* source_;
  bool ended_ = false;
  std::size_t pos_ = 0, end_ = 0;
  std::array<char, 1 << 16> data_;  // not zeroed: that alone cost a quarter of start-up
};

}  // namespace console
