#pragma once
// The descriptors are the parent's as well, and left with the flags it gave them. One it left
// with O_NONBLOCK answers EAGAIN where another would wait: these wait instead, so that such a
// descriptor reads and writes as a blocking one does.

namespace console {

// Waits until `fd` can be read (or has ended); returns at once after a signal.
void waitUntilReadable(int fd);
// Waits until `fd` can be written (or has failed); returns at once after a signal.
void waitUntilWritable(int fd);

}  // namespace console
