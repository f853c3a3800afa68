#pragma once
// The bytes of a test case shown readably in failure messages: ESC by name, the other control
// bytes and those above ASCII as decimal escapes.

#include <string>

namespace testing_support {

inline std::string visible(const std::string& bytes) {
  std::string text;
  for (char ch : bytes) {
    const auto b = static_cast<unsigned char>(ch);
    if (b == 27) {
      text += "ESC ";
    } else if (b < 0x20 || b >= 0x7F) {
      text += "\\x" + std::to_string(b) + ' ';
    } else {
      text += ch;
    }
  }
  return text;
}

}  // namespace testing_support
