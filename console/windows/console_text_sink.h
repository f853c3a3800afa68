#pragma once
// UTF-8 written to a console as UTF-16 (WriteConsoleW), whatever its code page: a character cut
// between two writes is kept for the next, a byte that starts none shows as U+FFFD.

#include <windows.h>

#include <string>
#include <string_view>

#include "console/io/output_buffer.h"

namespace console {

class ConsoleTextSink final : public ByteSink {
 public:
  explicit ConsoleTextSink(HANDLE console) : console_(console) {}
  int write(std::string_view bytes) override;

 private:
  HANDLE console_;
  std::string cut_;  // the start of a character whose rest is still to come
};

}  // namespace console
