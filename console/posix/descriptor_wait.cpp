#include "console/posix/descriptor_wait.h"

#include <poll.h>

namespace console {

void waitUntilReadable(int fd) {
  pollfd p{fd, POLLIN, 0};
  ::poll(&p, 1, -1);
}

void waitUntilWritable(int fd) {
  pollfd p{fd, POLLOUT, 0};
  ::poll(&p, 1, -1);
}

}  // namespace console
