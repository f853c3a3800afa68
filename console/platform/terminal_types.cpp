#include "console/platform/terminal_types.h"

#include <initializer_list>
#include <string>

#include "console/values/ascii.h"

namespace console {

namespace {

bool startsWithAny(std::string_view term, std::initializer_list<std::string_view> prefixes) {
  for (std::string_view prefix : prefixes) {
    if (term.starts_with(prefix)) return true;
  }
  return false;
}

// st names itself "st" or "st-" something; "stterm" is its Debian alias.
bool isSt(std::string_view term) {
  return term == "st" || startsWithAny(term, {"st-", "stterm"});
}

// The types that parse DCS and take private modes they do not know without showing anything.
bool modernEmulator(std::string_view term) {
  return isSt(term) || startsWithAny(term, {"xterm", "vte", "gnome", "konsole", "kitty",
                                            "alacritty", "rxvt", "mlterm", "tmux"});
}

// Lowered by the ASCII rule (the C library's lowering would be the very locale's being asked
// about), with the separators that spellings differ in left out: "ISO-8859-1", "ISO8859-1"
// and "iso_8859_1" are all "iso88591".
std::string codesetKey(std::string_view codeset) {
  std::string key;
  for (char c : codeset) {
    if (c != '-' && c != '_' && c != '.' && c != ':' && c != ' ') key += lowerAscii(c);
  }
  return key;
}

}  // namespace

CharacterSet characterSetFor(std::string_view codeset) {
  const std::string key = codesetKey(codeset);
  if (key == "utf8") return CharacterSet::Utf8;
  // ASCII under its names: glibc's "ANSI_X3.4-1968", the BSDs' "US-ASCII", "646" elsewhere.
  if (key.empty() || key == "ascii" || key == "usascii" || key == "646" || key == "tis620" ||
      startsWithAny(key, {"ansix34", "iso646", "iso8859", "euc"})) {
    return CharacterSet::C1Controls;
  }
  return CharacterSet::EightBit;
}

bool bracketedPasteFor(std::string_view term) {
  return term.starts_with("screen") || modernEmulator(term);
}

bool cursorStyleQueryFor(std::string_view term) {
  return modernEmulator(term);
}

bool mouseReportsFor(std::string_view term) {
  return isSt(term);
}

}  // namespace console
