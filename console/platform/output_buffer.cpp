#include "console/platform/output_buffer.h"

#include <unistd.h>

#include <cerrno>
#include <utility>

#include "console/platform/descriptor_wait.h"
#include "console/values/run_failure.h"

namespace console {

void OutputBuffer::flush() {
  // Zeroed before the write, so a flush after a throw cannot send these bytes again.
  const std::size_t size = std::exchange(used_, 0);
  writeAll(std::string_view(data_.data(), size));
}

void OutputBuffer::appendAfterFlush(std::string_view bytes) {
  flush();
  // A piece over 65536 bytes never fits; the flush above keeps it in order.
  if (bytes.size() > data_.size()) return writeAll(bytes);
  std::memcpy(data_.data(), bytes.data(), bytes.size());
  used_ = bytes.size();
}

void OutputBuffer::writeAll(std::string_view bytes) {
  if (into_ != nullptr) return static_cast<void>(into_->append(bytes));
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      waitUntilWritable(fd_);  // left non-blocking by the parent: full for now, not failed
      continue;
    }
    // Nobody reads the output any more: end instead of computing for nobody.
    if (n <= 0) {
      error_ = n < 0 ? errno : EIO;  // a write that takes nothing cannot go on
      throw ProgramEnd{1};
    }
    done += static_cast<std::size_t>(n);
  }
}

}  // namespace console
