#include "console/posix/standard_streams.h"

#include <unistd.h>

#include <cerrno>

namespace console {

namespace {

int writeAll(int fd, std::string_view rest) {
  while (!rest.empty()) {
    const ssize_t n = ::write(fd, rest.data(), rest.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    // A write that takes nothing would never end the loop.
    if (n == 0) return EIO;
    rest.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

}  // namespace

int writeStandardOutput(std::string_view text) {
  return writeAll(STDOUT_FILENO, text);
}

void writeStandardError(std::string_view text) {
  writeAll(STDERR_FILENO, text);
}

}  // namespace console
