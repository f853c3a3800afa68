/*
 * Keys come from one descriptor and text goes to another, each through its own fixed buffer. When
 * no byte is buffered, readKey flushes the output before a read that may block. End of input and
 * read errors both set a lasting flag, after which readKey gives no key.
 */
#include "console/stream_io.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "console/run_failure.h"

namespace console {

void OutputBuffer::flush() {
  // Emptied before the write: if writeAll throws, the flush in the destructor finds nothing left
  // and does not send the same bytes again.
  const std::size_t size = std::exchange(used_, 0);
  writeAll(std::string_view(data_.data(), size));
}

void OutputBuffer::appendAfterFlush(std::string_view bytes) {
  flush();
  if (bytes.size() > data_.size()) return writeAll(bytes);
  std::memcpy(data_.data(), bytes.data(), bytes.size());
  used_ = bytes.size();
}

void OutputBuffer::writeAll(std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // Nobody reads the output any more: end instead of computing for nobody.
    if (n <= 0) throw ProgramEnd{1};
    done += static_cast<std::size_t>(n);
  }
}

bool InputBuffer::fill() {
  while (!available() && !ended_) {
    ssize_t n = ::read(fd_, data_.data(), data_.size());
    if (n < 0 && errno == EINTR) continue;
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
  pollfd p{fd_, POLLIN, 0};
  // The zero timeout makes this a mere look; at end of input fill then reads 0 bytes and sets the
  // flag.
  if (::poll(&p, 1, 0) <= 0) return false;
  return fill();
}

StreamIo::~StreamIo() {
  try {
    out_.flush();
  } catch (const ProgramEnd&) {
  }
}

std::optional<Key> StreamIo::readKey(const Screen&) {
  if (!in_.available()) {
    out_.flush();
    if (!in_.fill()) return std::nullopt;
  }
  return Key::character(in_.take());
}

bool StreamIo::keyWaiting() {
  return in_.fillNow();
}

}  // namespace console
