#include "console/terminal/terminal_types.h"

#include <initializer_list>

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

}  // namespace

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
