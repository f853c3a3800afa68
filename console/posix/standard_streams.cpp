#include "console/posix/standard_streams.h"

#include <langinfo.h>
#include <unistd.h>

#include <clocale>
#include <string>

#include "console/posix/descriptor_sink.h"
#include "console/terminal/terminal_profile.h"

namespace console {

int writeStandardOutput(std::string_view text) {
  return DescriptorSink(STDOUT_FILENO).write(text);
}

void writeStandardError(std::string_view text) {
  DescriptorSink(STDERR_FILENO).write(text);
}

std::string localeCodeset() {
  const char* previous = std::setlocale(LC_CTYPE, nullptr);
  const std::string keep = previous != nullptr ? previous : "C";
  std::string codeset = std::setlocale(LC_CTYPE, "") != nullptr ? nl_langinfo(CODESET) : "";
  std::setlocale(LC_CTYPE, keep.c_str());
  return codeset;
}

bool userLocaleIsUtf8() {
  return characterSetFor(localeCodeset()) == CharacterSet::Utf8;
}

}  // namespace console
