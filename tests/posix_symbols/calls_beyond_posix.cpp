// What the POSIX symbol check must catch, beside what it must let through: calls that only
// Linux has, next to POSIX calls under glibc's own names (fortified, 64-bit, errno).

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <string>

int callsBeyondPosix(int fd, std::size_t size) {
  char buffer[32] = {};
  int ends[2];
  int n = ::pipe2(ends, O_CLOEXEC);  // caught
  pollfd p{fd, POLLIN, 0};
  n += ::ppoll(&p, 1, nullptr, nullptr);                     // caught
  n += ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);        // caught
  n += static_cast<int>(::read(fd, buffer, size));           // __read_chk: read
  n += ::open64("/dev/null", O_RDONLY);                      // open64: open
  n += errno;                                                // __errno_location: errno
  n += static_cast<int>(std::string(buffer, 20).find('x'));  // the C++ runtime's
  return n;
}
