#include "console/windows/standard_streams.h"

#include <windows.h>

#include "console/windows/handle_io.h"

namespace console {

int writeStandardOutput(std::string_view text) {
  return HandleSink(GetStdHandle(STD_OUTPUT_HANDLE)).write(text);
}

void writeStandardError(std::string_view text) {
  HandleSink(GetStdHandle(STD_ERROR_HANDLE)).write(text);
}

bool userLocaleIsUtf8() {
  return GetACP() == CP_UTF8;
}

}  // namespace console
