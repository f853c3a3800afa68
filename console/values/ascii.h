#pragma once
// The one rule for lowering a text: the bytes A to Z become a to z, every other byte stays.

namespace console {

constexpr char lowerAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace console
