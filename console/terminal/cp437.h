#pragma once
// The PC text-mode character set (code page 437) against Unicode.

#include <cstdint>
#include <string_view>

namespace console {

// UTF-8 for the glyph of byte b (1..31 and 127 have picture glyphs; 0 shows as a blank).
std::string_view cp437Glyph(std::uint8_t b);

// The byte whose glyph is the code point, or -1 when the set lacks it.
int cp437FromCodePoint(char32_t codePoint);

}  // namespace console
