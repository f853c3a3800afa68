#include "console/terminal/terminal_profile.h"

#include <algorithm>
#include <array>
#include <initializer_list>

#include "console/values/ascii.h"

namespace console {

namespace {

using Form = CursorStyleForm;

// One row a family; the columns are TerminalProfile's: background erase, the cursor-style
// form, whether the style is asked for, the style given back when none was reported, the
// cursor drawn in the foreground (rxvt), the foreground asked for and set (mlterm), bracketed
// paste, mouse reports.
// clang-format off
constexpr std::array kProfiles = {
  //              family            bce    cursor style        ask    back  fg-cur fg-def paste  mouse
  TerminalProfile{"dumb",           true,  Form::None,         false, '0',  false, false, false, false},
  // tmux re-encodes keys and takes what the xterm family takes, under its own names...
  TerminalProfile{"tmux",           true,  Form::Decscusr,     true,  '0',  false, false, true,  false},
  // ...and under "screen", its default, where the style query is not sent.
  TerminalProfile{"tmux as screen", true,  Form::Decscusr,     false, '0',  false, false, true,  false},
  TerminalProfile{"screen",         false, Form::None,         false, '0',  false, false, true,  false},
  TerminalProfile{"linux",          true,  Form::LinuxConsole, false, '0',  false, false, false, false},
  TerminalProfile{"vt100",          false, Form::None,         false, '0',  false, false, false, false},
  // The VT100 to VT420 have no cursor styles; the VT510 and later do.
  TerminalProfile{"vt102 to vt420", true,  Form::None,         false, '0',  false, false, false, false},
  // CSI 0 SP q is a blinking block in rxvt-unicode, whose stock cursor is a steady one.
  TerminalProfile{"rxvt",           true,  Form::Decscusr,     true,  '2',  true,  false, true,  false},
  TerminalProfile{"mlterm",         true,  Form::Decscusr,     true,  '0',  false, true,  true,  false},
  TerminalProfile{"st",             true,  Form::Decscusr,     true,  '0',  false, false, true,  true},
  TerminalProfile{"xterm family",   true,  Form::Decscusr,     true,  '0',  false, false, true,  false},
  TerminalProfile{kPageTerminal,    true,  Form::Decscusr,     false, '0',  false, false, false, false},
  TerminalProfile{"other",          true,  Form::Decscusr,     false, '0',  false, false, false, false},
};
// clang-format on

bool startsWithAny(std::string_view term, std::initializer_list<std::string_view> prefixes) {
  return std::any_of(prefixes.begin(), prefixes.end(),
                     [term](std::string_view prefix) { return term.starts_with(prefix); });
}

// "vt" and a model number below 510, the first with cursor styles.
bool vtBefore510(std::string_view term) {
  if (term.size() < 3 || !term.starts_with("vt") || term[2] < '0' || term[2] > '9') return false;
  int model = 0;
  for (std::size_t i = 2; i < term.size() && term[i] >= '0' && term[i] <= '9' && model < 510; ++i) {
    model = model * 10 + (term[i] - '0');
  }
  return model < 510;
}

std::string_view familyOf(const TerminalFacts& facts) {
  const std::string_view term = facts.term;
  if (term.empty() || term == "dumb") return "dumb";
  if (term.starts_with("tmux")) return "tmux";
  // tmux names itself "screen" by default; GNU screen inside tmux is nearer than tmux.
  if (term.starts_with("screen")) {
    return facts.inTmux && !facts.inScreen ? "tmux as screen" : "screen";
  }
  if (term.starts_with("linux")) return "linux";
  if (term == "vt100") return "vt100";
  if (vtBefore510(term)) return "vt102 to vt420";
  if (term.starts_with("rxvt")) return "rxvt";
  if (term.starts_with("mlterm")) return "mlterm";
  // st names itself "st" or "st-" something; "stterm" is its Debian alias.
  if (term == "st" || startsWithAny(term, {"st-", "stterm"})) return "st";
  if (startsWithAny(term, {"xterm", "vte", "gnome", "konsole", "kitty", "alacritty"})) {
    return "xterm family";
  }
  if (term == kPageTerminal) return kPageTerminal;
  return "other";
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

std::span<const TerminalProfile> terminalProfiles() {
  return kProfiles;
}

const TerminalProfile& profileFor(const TerminalFacts& facts) {
  const std::string_view family = familyOf(facts);
  for (const TerminalProfile& row : kProfiles) {
    if (row.family == family) return row;
  }
  return kProfiles.back();
}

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

std::string cursorColourBackFor(std::string_view reported, std::string_view colorFgBg) {
  if (!reported.empty()) return std::string(reported);
  // "fg;bg" or "fg;xpm;bg"; only a palette number can be set back.
  const std::string_view fg = colorFgBg.substr(0, colorFgBg.find(';'));
  if (fg.empty() || fg.size() > 2 ||
      !std::all_of(fg.begin(), fg.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return {};
  const int number = fg.size() == 1 ? fg[0] - '0' : (fg[0] - '0') * 10 + (fg[1] - '0');
  // The terminal takes 0 to 15 as its palette colours.
  return number < 16 ? std::string(fg) : std::string();
}

TerminalTraits traitsFor(const TerminalFacts& facts) {
  const TerminalProfile& row = profileFor(facts);
  TerminalTraits traits;
  const CharacterSet set = characterSetFor(facts.codeset);
  traits.utf8 = set == CharacterSet::Utf8;
  traits.c1Controls = set != CharacterSet::EightBit;
  traits.cursorStyle = row.cursorStyle;
  traits.backgroundErase = row.backgroundErase;
  traits.cursorInForeground = row.cursorInForeground;
  if (row.cursorInForeground) traits.cursorColourBack = cursorColourBackFor("", facts.colorFgBg);
  traits.defaultCursorStyle = row.defaultCursorStyle;
  traits.foregroundCursor = row.foregroundCursor;
  // mlterm found by the variable it sets, where its TERM names another family; not through tmux
  // or GNU screen, which keep a default foreground of their own, nor in rxvt-unicode, which
  // draws the cursor in the foreground its own way.
  const bool throughScreen = facts.inScreen && row.family == "screen";
  if (facts.mltermVariable && !facts.inTmux && !throughScreen && !row.cursorInForeground) {
    traits.foregroundCursor = true;
  }
  // What needs an answer or a key read back only where the keys come from the terminal.
  if (facts.keysFromTerminal) {
    traits.bracketedPaste = row.bracketedPaste;
    traits.mouseReports = row.mouseReports;
    traits.cursorStyleQuery = row.askCursorStyle;
  }
  return traits;
}

}  // namespace console
