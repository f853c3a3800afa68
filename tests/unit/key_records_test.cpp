// The console's key records as the key decoder's bytes: only what a key-down types, as often
// as its repeat count says, surrogate pairs joined, halves without partners replaced; and the
// end of a UTF-8 write that a character is cut at.

#include "console/windows/key_records.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace console {
namespace {

KeyRecord down(char16_t unit, std::uint16_t repeat = 1) {
  return KeyRecord{true, repeat, 0, unit};
}
KeyRecord up(char16_t unit, std::uint16_t virtualKey = 0x41) {
  return KeyRecord{false, 1, virtualKey, unit};
}

std::string textOf(const std::vector<KeyRecord>& records) {
  KeyRecordText text;
  std::string bytes;
  for (const KeyRecord& record : records) text.take(record, bytes);
  return bytes;
}

TEST(KeyRecords, TypedBytes) {
  const struct {
    const char* what;
    std::vector<KeyRecord> records;
    std::string bytes;
  } cases[] = {
      {"a key down and up", {down(u'a'), up(u'a')}, "a"},
      {"a key that types nothing (Shift)", {KeyRecord{true, 1, 0x10, 0}}, ""},
      {"a held key's repeat count", {down(u'x', 3)}, "xxx"},
      {"a repeat count of 0 is one press", {down(u'x', 0)}, "x"},
      {"Enter, Backspace, Ctrl-C as a raw terminal sends them",
       {down(u'\r'), down(0x7f), down(0x03)},
       "\r\x7f\x03"},
      {"a sequence of virtual-terminal input, one unit a record",
       {down(0x1b), down(u'['), down(u'A')},
       "\x1b[A"},
      {"two- and three-byte UTF-8", {down(u'\u00e9'), down(u'\u20ac')}, "\xc3\xa9\xe2\x82\xac"},
      {"a surrogate pair joined", {down(0xd83d), down(0xde00)}, "\xf0\x9f\x98\x80"},
      {"a joined pair repeated",
       {down(0xd83d), down(0xde00, 2)},
       "\xf0\x9f\x98\x80\xf0\x9f\x98\x80"},
      {"a high half without its low half",
       {down(0xd83d), down(u'a')},
       "\xef\xbf\xbd"
       "a"},
      {"a low half alone", {down(0xde00)}, "\xef\xbf\xbd"},
      {"two high halves, then a low one",
       {down(0xd83d), down(0xd83d), down(0xde00)},
       "\xef\xbf\xbd\xf0\x9f\x98\x80"},
      {"a release carries nothing, its pair half neither",
       {down(0xd83d), up(0xd83d), down(0xde00)},
       "\xf0\x9f\x98\x80"},
      {"Alt and a number on the keypad: the character on Alt's release",
       {up(u'\u00e9', kAltVirtualKey)},
       "\xc3\xa9"},
  };
  for (const auto& c : cases) EXPECT_EQ(textOf(c.records), c.bytes) << c.what;
}

TEST(KeyRecords, AHighHalfWaitsForItsPartner) {
  KeyRecordText text;
  std::string bytes;
  text.take(down(0xd83d), bytes);
  EXPECT_TRUE(text.pending());
  EXPECT_EQ(bytes, "");
  text.take(down(0xde00), bytes);
  EXPECT_FALSE(text.pending());
  EXPECT_EQ(bytes, "\xf0\x9f\x98\x80");
}

TEST(KeyRecords, Utf8OfEveryLength) {
  const struct {
    char32_t codePoint;
    std::string bytes;
  } cases[] = {
      {0x00, std::string(1, '\0')},
      {0x7f, "\x7f"},
      {0x80, "\xc2\x80"},
      {0x7ff, "\xdf\xbf"},
      {0x800, "\xe0\xa0\x80"},
      {0xffff, "\xef\xbf\xbf"},
      {0x10000, "\xf0\x90\x80\x80"},
      {0x10ffff, "\xf4\x8f\xbf\xbf"},
  };
  for (const auto& c : cases) {
    std::string bytes;
    appendUtf8(c.codePoint, bytes);
    EXPECT_EQ(bytes, c.bytes) << std::hex << static_cast<unsigned>(c.codePoint);
  }
}

TEST(KeyRecords, CutCharacterAtTheEndOfAWrite) {
  const struct {
    std::string bytes;
    std::size_t cut;
  } cases[] = {
      {"", 0},
      {"abc", 0},
      {"a\xc3", 1},             // a two-byte character's lead alone
      {"a\xc3\xa9", 0},         // complete
      {"\xe2\x82", 2},          // three-byte, two of them there
      {"\xe2\x82\xac", 0},      // complete
      {"\xf0\x9f\x98", 3},      // four-byte, three there
      {"\xf0\x9f\x98\x80", 0},  // complete
      {"\x80\x80\x80\x80", 0},  // stray continuation bytes start nothing
      {"\xc3\xa9\xe2", 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(cutCharacterLength(c.bytes), c.cut) << testing::PrintToString(c.bytes);
  }
}

}  // namespace
}  // namespace console
