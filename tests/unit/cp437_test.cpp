// The code page 437 table against Unicode, both ways.

#include "console/terminal/cp437.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace console {
namespace {

// The code point of a text holding exactly one well-formed UTF-8 character.
std::optional<char32_t> singleCodePoint(std::string_view text) {
  if (text.empty()) return std::nullopt;
  const auto lead = static_cast<unsigned char>(text[0]);
  std::size_t length = 0;
  char32_t cp = 0;
  if (lead < 0x80) {
    length = 1;
    cp = lead;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2;
    cp = lead & 0x1Fu;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    cp = lead & 0x0Fu;
  } else {
    return std::nullopt;
  }
  if (text.size() != length) return std::nullopt;
  for (std::size_t i = 1; i < length; ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    if ((b & 0xC0) != 0x80) return std::nullopt;
    cp = (cp << 6) | (b & 0x3Fu);
  }
  const char32_t minimum = length == 1 ? 0 : length == 2 ? 0x80 : 0x800;
  if (cp < minimum) return std::nullopt;
  return cp;
}

TEST(Cp437, EveryGlyphLeadsBackToItsByte) {
  for (int b = 1; b < 256; ++b) {
    SCOPED_TRACE(b);
    const auto cp = singleCodePoint(cp437Glyph(static_cast<std::uint8_t>(b)));
    ASSERT_TRUE(cp.has_value()) << "not one UTF-8 character";
    EXPECT_GE(*cp, 0x20u) << "a control code would reach the terminal";
    EXPECT_NE(*cp, 0x7Fu);
    EXPECT_EQ(cp437FromCodePoint(*cp), b);
  }
}

TEST(Cp437, AsciiIsItself) {
  for (int b = 32; b < 127; ++b) {
    EXPECT_EQ(cp437Glyph(static_cast<std::uint8_t>(b)), std::string(1, static_cast<char>(b)));
    EXPECT_EQ(cp437FromCodePoint(static_cast<char32_t>(b)), b);
  }
}

TEST(Cp437, KnownGlyphs) {
  const std::pair<int, const char*> cases[] = {
      {0, " "},   {1, "☺"},   {3, "♥"},   {8, "◘"},   {13, "♪"},       {21, "§"},  {24, "↑"},
      {27, "←"},  {31, "▼"},  {127, "⌂"}, {128, "Ç"}, {130, "é"},      {155, "¢"}, {158, "₧"},
      {159, "ƒ"}, {171, "½"}, {176, "░"}, {179, "│"}, {196, "─"},      {201, "╔"}, {219, "█"},
      {224, "α"}, {225, "ß"}, {227, "π"}, {230, "µ"}, {234, "Ω"},      {236, "∞"}, {248, "°"},
      {249, "∙"}, {250, "·"}, {253, "²"}, {254, "■"}, {255, "\u00a0"},
  };
  for (const auto& [byte, glyph] : cases) {
    EXPECT_EQ(cp437Glyph(static_cast<std::uint8_t>(byte)), glyph) << byte;
  }
}

TEST(Cp437, CodePointsOutsideTheSet) {
  const char32_t missing[] = {0x0000, 0x0001, 0x000D, 0x001B,  0x007F,  0x0080,
                              0x00C0, 0x20AC, 0x2603, 0x1F600, 0x110000};
  for (char32_t cp : missing) EXPECT_EQ(cp437FromCodePoint(cp), -1) << static_cast<int>(cp);
}

TEST(Cp437, LookAlikesTypedOnOtherKeyboards) {
  EXPECT_EQ(cp437FromCodePoint(0x03B2), 225);  // Greek beta
  EXPECT_EQ(cp437FromCodePoint(0x03BC), 230);  // Greek mu
  EXPECT_EQ(cp437FromCodePoint(0x2126), 234);  // ohm sign
}

}  // namespace
}  // namespace console
