#pragma once
// Every wait of the console on descriptors, in one place: select, the wait that every POSIX
// system takes for a terminal (macOS's poll does not), pipes and files alike.
//
// The descriptors are the parent's as well, and left with the flags it gave them. One it left
// with O_NONBLOCK answers EAGAIN where another would wait: the waits below let such a
// descriptor read and write as a blocking one does.

#include <initializer_list>

namespace console {

// What a wait returns when a signal ended it.
constexpr int kWaitInterrupted = -1;

// Waits up to `milliseconds` (-1: no limit, 0: only looks) until one of `fds` can be read, its
// end or a failure included; a descriptor of -1 is left out. Returns the ones ready as bits
// (bit i for the i-th of `fds`), 0 at the time limit, or kWaitInterrupted. A wait that fails
// otherwise gives all as ready, so that the read after it says what is wrong; so does one on a
// descriptor that select cannot take (FD_SETSIZE and above).
int waitReadable(std::initializer_list<int> fds, int milliseconds);
// The same for writing to `fd`: 1 when it can be written (or has failed).
int waitWritable(int fd, int milliseconds);

// Waits until `fd` can be read (or has ended); returns at once after a signal.
inline void waitUntilReadable(int fd) {
  waitReadable({fd}, -1);
}
// Waits until `fd` can be written (or has failed); returns at once after a signal.
inline void waitUntilWritable(int fd) {
  waitWritable(fd, -1);
}

// Opens the pipe through which a signal handler wakes a wait: both ends non-blocking and
// closed on exec, its read end one that select takes. False, with both -1, when there is none.
bool openWakePipe(int (&fds)[2]);
// Empties the wake pipe's read end `fd` once a wait has seen it.
void drainWakePipe(int fd);

}  // namespace console
