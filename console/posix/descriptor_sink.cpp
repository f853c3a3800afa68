#include "console/posix/descriptor_sink.h"

#include <unistd.h>

#include <cerrno>
#include <cstddef>

#include "console/posix/descriptor_wait.h"

namespace console {

int DescriptorSink::write(std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      waitUntilWritable(fd_);  // left non-blocking by the parent: full for now, not failed
      continue;
    }
    if (n <= 0) return n < 0 ? errno : EIO;
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

}  // namespace console
