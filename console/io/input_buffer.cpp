#include "console/io/input_buffer.h"

namespace console {

bool InputBuffer::fill() {
  while (!available() && !ended_) {
    const std::size_t n = source_->read(data_.data(), data_.size());
    if (n == 0) {
      ended_ = true;
      break;
    }
    pos_ = 0;
    end_ = n;
  }
  return available();
}

bool InputBuffer::fillNow() {
  if (available() || ended_) return available();
  if (!source_->ready()) return false;
  return fill();
}

}  // namespace console
