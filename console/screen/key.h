#pragma once
// A key as the line editor sees it: a character code, or a key of the PC keyboard that has none.

#include <cstdint>

namespace console {

struct Key {
  enum class Kind : std::uint8_t {
    Char,  // `code` holds the character code 0..255
    Up,
    Down,
    Left,
    Right,
    Home,
    End,
    Insert,
    Delete,
    PgUp,
    PgDn,
    CtrlLeft,
    CtrlRight,
    CtrlHome,
    CtrlEnd,
    CtrlPgUp,
    CtrlPgDn,
    ShiftTab,
    // Keys of the PC keyboard that line input knows (a bell; a break) but that no terminal
    // sends apart from other keys, so the decoder never gives them.
    CtrlPrtSc,
    CtrlBreak,
    Function,     // F1..F12 alone: `code` holds 1..12; silent
    BellOnly,     // Alt with a letter or digit, modified function keys, other bell keys
    Ignored,      // any other key without a character code: no effect, no sound
    Unencodable,  // a typed character that the screen's character set lacks
    // Unencodable stays last: the tests and the fuzzers count the kinds by it.
  };
  Kind kind = Kind::Char;
  std::uint8_t code = 0;

  static constexpr Key character(std::uint8_t c) { return Key{Kind::Char, c}; }
  bool operator==(const Key&) const = default;
};

// The letters and digits of plain ASCII: what the word keys count as a word, and the keys that
// Alt turns into a bell.
constexpr bool isAsciiAlnum(std::uint8_t c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace console
