#include "console/posix/standard_streams.h"

#include <langinfo.h>
#include <unistd.h>

#include <clocale>
#include <string>

#include "console/posix/descriptor_sink.h"

namespace console {

int writeStandardOutput(std::string_view text) {
  return DescriptorSink(STDOUT_FILENO).write(text);
}

void writeStandardError(std::string_view text) {
  DescriptorSink(STDERR_FILENO).write(text);
}

bool userLocaleIsUtf8() {
  const char* previous = std::setlocale(LC_CTYPE, nullptr);
  const std::string keep = previous != nullptr ? previous : "C";
  bool utf8 = false;
  if (std::setlocale(LC_CTYPE, "") != nullptr) {
    std::string codeset = nl_langinfo(CODESET);
    // By the ASCII rule: the locale's own lowering is what is being found out.
    for (char& c : codeset) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    utf8 = codeset == "utf-8" || codeset == "utf8";
  }
  std::setlocale(LC_CTYPE, keep.c_str());
  return utf8;
}

}  // namespace console
