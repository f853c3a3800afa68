#include "console/io/stream_io.h"

#include "console/values/run_failure.h"

namespace console {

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

std::string_view StreamIo::readAheadKeys() {
  if (!in_.available()) {
    out_.flush();
    in_.fill();
  }
  return in_.unread();
}

}  // namespace console
