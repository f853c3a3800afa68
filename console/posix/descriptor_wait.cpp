#include "console/posix/descriptor_wait.h"

#include <fcntl.h>
#include <sys/select.h>
#include <unistd.h>

#include <cerrno>

namespace console {

namespace {

int waitFor(std::initializer_list<int> fds, bool writing, int milliseconds) {
  fd_set set;
  FD_ZERO(&set);
  int top = -1;
  int all = 0;
  bool unwaitable = false;
  int bit = 1;
  for (const int fd : fds) {
    if (fd >= FD_SETSIZE) {
      // Beyond select's sets (the console opens none there): taken as ready, so that the
      // read or write that follows does the waiting, or fails.
      unwaitable = true;
    } else if (fd >= 0) {
      FD_SET(fd, &set);
      if (fd > top) top = fd;
    }
    if (fd >= 0) all |= bit;
    bit <<= 1;
  }
  if (unwaitable) return all;
  // pselect without a signal mask is select with its limit in nanoseconds, which the C library
  // need not convert: the mask's change, its point, is what some emulate unsafely.
  timespec limit{};
  if (milliseconds >= 0) {
    limit.tv_sec = milliseconds / 1000;
    limit.tv_nsec = static_cast<long>(milliseconds % 1000) * 1000000;
  }
  const int n = ::pselect(top + 1, writing ? nullptr : &set, writing ? &set : nullptr, nullptr,
                          milliseconds < 0 ? nullptr : &limit, nullptr);
  if (n < 0) return errno == EINTR ? kWaitInterrupted : all;
  if (n == 0) return 0;
  int ready = 0;
  bit = 1;
  for (const int fd : fds) {
    if (fd >= 0 && FD_ISSET(fd, &set)) ready |= bit;
    bit <<= 1;
  }
  return ready;
}

}  // namespace

int waitReadable(std::initializer_list<int> fds, int milliseconds) {
  return waitFor(fds, false, milliseconds);
}

int waitWritable(int fd, int milliseconds) {
  return waitFor({fd}, true, milliseconds);
}

bool openWakePipe(int (&fds)[2]) {
  bool open = ::pipe(fds) == 0;
  if (open && fds[0] >= FD_SETSIZE) {
    ::close(fds[0]);
    ::close(fds[1]);
    open = false;
  }
  for (int i = 0; open && i < 2; ++i) {
    // Non-blocking: a handler never waits on a full pipe, a drain never on an empty one.
    open = ::fcntl(fds[i], F_SETFD, FD_CLOEXEC) == 0 && ::fcntl(fds[i], F_SETFL, O_NONBLOCK) == 0;
    if (!open) {
      ::close(fds[0]);
      ::close(fds[1]);
    }
  }
  if (!open) fds[0] = fds[1] = -1;
  return open;
}

void drainWakePipe(int fd) {
  char drain[64];
  while (::read(fd, drain, sizeof drain) > 0) {
  }
}

}  // namespace console
