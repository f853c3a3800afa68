#pragma once
// The console's key records as the bytes the key decoder reads: UTF-16 code units, one record
// each, turned into UTF-8. Kept apart from the system calls so that any build can test it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace console {

// What of a KEY_EVENT_RECORD matters here.
struct KeyRecord {
  bool keyDown = true;
  std::uint16_t repeat = 1;      // wRepeatCount: a held key sends one record for many presses
  std::uint16_t virtualKey = 0;  // wVirtualKeyCode
  char16_t unit = 0;             // uChar.UnicodeChar; 0 for a key that types nothing
};

// The Alt key's virtual-key code: its release carries a character typed as Alt and a number on
// the keypad.
inline constexpr std::uint16_t kAltVirtualKey = 0x12;

class KeyRecordText {
 public:
  // Appends what `record` types to `into`: key-down records only (and Alt's release when it
  // carries a character), each as often as its repeat count says. A surrogate pair comes as two
  // records and is joined; a half without its other half becomes U+FFFD.
  void take(const KeyRecord& record, std::string& into);
  // A high surrogate is waiting for its low half.
  bool pending() const { return high_ != 0; }

 private:
  char16_t high_ = 0;
};

// The UTF-8 bytes of `codePoint` appended to `into`.
void appendUtf8(char32_t codePoint, std::string& into);

// How many bytes at the end of `bytes` start a UTF-8 character that is not complete there: what
// a write of UTF-8 to the console keeps for the next one.
std::size_t cutCharacterLength(std::string_view bytes);

}  // namespace console
