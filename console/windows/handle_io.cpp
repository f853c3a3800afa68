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

HandleSource::HandleSource(HANDLE handle)
    : handle_(handle), pipe_(GetFileType(handle) == FILE_TYPE_PIPE) {}

std::size_t HandleSource::read(char* into, std::size_t size) {
  DWORD got = 0;
  const DWORD piece = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
  if (!ReadFile(handle_, into, piece, &got, nullptr)) return 0;
  return got;
}

bool HandleSource::ready() {
  if (!pipe_) return true;
  DWORD waiting = 0;
  // A pipe whose writer has gone fails here: the read that follows finds the end.
  return !PeekNamedPipe(handle_, nullptr, 0, nullptr, &waiting, nullptr) || waiting > 0;
}

}  // namespace console
