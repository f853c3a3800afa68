#include "console/posix/input_buffer.h"

#include <unistd.h>

#include <cerrno>

#include "console/posix/descriptor_wait.h"

namespace console {

bool InputBuffer::fill() {
  while (!available() && !ended_) {
    ssize_t n = ::read(fd_, data_.data(), data_.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      waitUntilReadable(fd_);  // left non-blocking by the parent: nothing yet, not the end
      continue;
    }
    if (n <= 0) {
      ended_ = true;
      break;
    }
    pos_ = 0;
    end_ = static_cast<std::size_t>(n);
  }
  return available();
}

bool InputBuffer::fillNow() {
  if (available() || ended_) return available();
  if (waitReadable({fd_}, 0) <= 0) return false;
  return fill();
}

}  // namespace console
