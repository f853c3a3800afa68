#include "console/windows/key_records.h"

namespace console {

namespace {

constexpr char32_t kReplacement = 0xfffd;

bool isHigh(char16_t unit) {
  return unit >= 0xd800 && unit <= 0xdbff;
}
bool isLow(char16_t unit) {
  return unit >= 0xdc00 && unit <= 0xdfff;
}

void appendRepeated(char32_t codePoint, std::uint16_t repeat, std::string& into) {
  // A count of 0 is not sent by the console; taken as one press.
  const int presses = repeat == 0 ? 1 : repeat;
  for (int i = 0; i < presses; ++i) appendUtf8(codePoint, into);
}

}  // namespace

void appendUtf8(char32_t c, std::string& into) {
  const auto byte = [&into](char32_t b) { into.push_back(static_cast<char>(b)); };
  if (c < 0x80) {
    byte(c);
  } else if (c < 0x800) {
    byte(0xc0 | (c >> 6));
    byte(0x80 | (c & 0x3f));
  } else if (c < 0x10000) {
    byte(0xe0 | (c >> 12));
    byte(0x80 | ((c >> 6) & 0x3f));
    byte(0x80 | (c & 0x3f));
  } else {
    byte(0xf0 | (c >> 18));
    byte(0x80 | ((c >> 12) & 0x3f));
    byte(0x80 | ((c >> 6) & 0x3f));
    byte(0x80 | (c & 0x3f));
  }
}

void KeyRecordText::take(const KeyRecord& record, std::string& into) {
  const bool typed = record.keyDown || record.virtualKey == kAltVirtualKey;
  if (!typed || record.unit == 0) return;
  const char16_t unit = record.unit;
  if (high_ != 0 && !isLow(unit)) {
    appendUtf8(kReplacement, into);  // the high half's partner never came
    high_ = 0;
  }
  if (isHigh(unit)) {
    high_ = unit;
    return;
  }
  if (isLow(unit)) {
    if (high_ == 0) {
      appendRepeated(kReplacement, record.repeat, into);
      return;
    }
    const char32_t joined =
        0x10000 + ((char32_t{high_} - 0xd800) << 10) + (char32_t{unit} - 0xdc00);
    high_ = 0;
    appendRepeated(joined, record.repeat, into);
    return;
  }
  appendRepeated(unit, record.repeat, into);
}

std::size_t cutCharacterLength(std::string_view bytes) {
  // A lead byte among the last three whose character runs past the end.
  for (std::size_t back = 1; back <= 3 && back <= bytes.size(); ++back) {
    const auto byte = static_cast<unsigned char>(bytes[bytes.size() - back]);
    if ((byte & 0xc0) == 0x80) continue;  // a continuation byte: look further back
    const std::size_t length = byte >= 0xf0 ? 4 : byte >= 0xe0 ? 3 : byte >= 0xc0 ? 2 : 1;
    return length > back ? back : 0;
  }
  return 0;
}

}  // namespace console
