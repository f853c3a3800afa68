#include "console/posix/descriptor_source.h"

#include <unistd.h>

#include <cerrno>

#include "console/posix/descriptor_wait.h"

namespace console {

std::size_t DescriptorSource::read(char* into, std::size_t size) {
  for (;;) {
    const ssize_t n = ::read(fd_, into, size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      waitUntilReadable(fd_);  // left non-blocking by the parent: nothing yet, not the end
      continue;
    }
    return n > 0 ? static_cast<std::size_t>(n) : 0;
  }
}

bool DescriptorSource::ready() {
  return waitReadable({fd_}, 0) > 0;
}

}  // namespace console
