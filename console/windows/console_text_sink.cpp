#include "console/windows/console_text_sink.h"

#include <cerrno>

#include "console/windows/handle_io.h"
#include "console/windows/key_records.h"

namespace console {

int ConsoleTextSink::write(std::string_view bytes) {
  std::string whole = std::move(cut_);
  whole.append(bytes);
  const std::size_t cut = cutCharacterLength(whole);
  cut_.assign(whole, whole.size() - cut, cut);
  whole.resize(whole.size() - cut);
  if (whole.empty()) return 0;
  std::wstring wide(whole.size(), L'\0');
  const int units = MultiByteToWideChar(CP_UTF8, 0, whole.data(), static_cast<int>(whole.size()),
                                        wide.data(), static_cast<int>(wide.size()));
  if (units <= 0) return EIO;
  const wchar_t* rest = wide.data();
  DWORD left = static_cast<DWORD>(units);
  while (left > 0) {
    DWORD written = 0;
    if (!WriteConsoleW(console_, rest, left, &written, nullptr)) {
      return errorNumberOf(GetLastError());
    }
    if (written == 0) return EIO;
    rest += written;
    left -= written;
  }
  return 0;
}

}  // namespace console
