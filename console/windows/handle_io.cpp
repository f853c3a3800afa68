#include "console/windows/handle_io.h"

#include <cerrno>

namespace console {

int errorNumberOf(DWORD error) {
  switch (error) {
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
      return EPIPE;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_INVALID_HANDLE:
    case ERROR_ACCESS_DENIED:
      return EBADF;
    default:
      return EIO;
  }
}

int HandleSink::write(std::string_view bytes) {
  while (!bytes.empty()) {
    // WriteFile takes a DWORD: a piece at a time, far below its limit.
    const DWORD piece = bytes.size() > (1u << 30) ? (1u << 30) : static_cast<DWORD>(bytes.size());
    DWORD written = 0;
    if (!WriteFile(handle_, bytes.data(), piece, &written, nullptr)) {
      return errorNumberOf(GetLastError());
    }
    if (written == 0) return EIO;
    bytes.remove_prefix(written);
  }
  return 0;
}

HandleInput::HandleInput(HANDLE handle)
    : handle_(handle), pipe_(GetFileType(handle) == FILE_TYPE_PIPE) {}

bool HandleInput::fill() {
  while (!available() && !ended_) {
    DWORD got = 0;
    // A closed pipe's writer (ERROR_BROKEN_PIPE) and every other failure end the input, as
    // a read of 0 bytes does.
    if (!ReadFile(handle_, data_.data(), static_cast<DWORD>(data_.size()), &got, nullptr) ||
        got == 0) {
      ended_ = true;
      break;
    }
    pos_ = 0;
    end_ = got;
  }
  return available();
}

bool HandleInput::fillNow() {
  if (available() || ended_) return available();
  if (pipe_) {
    DWORD waiting = 0;
    // A pipe whose writer has gone fails here: the read that follows finds the end.
    if (PeekNamedPipe(handle_, nullptr, 0, nullptr, &waiting, nullptr) && waiting == 0) {
      return false;
    }
  }
  return fill();
}

}  // namespace console
